#!/usr/bin/env bash
# A private PostgreSQL server for the tests of the team's server, in a folder of its own.
#   tools/test_server.sh start FOLDER   make and start it; prints its connection string
#   tools/test_server.sh stop FOLDER    stop it and remove the folder
# It listens on a free port of 127.0.0.1 with a password and TLS with a certificate of its own
# (as a team's server offers it), and runs as an unprivileged user (the server refuses root).
# The connection string names its administration database; each test makes a database of its
# own there.
set -euo pipefail

say() { printf 'tkx: %s\n' "$*" >&2; }

[ $# -eq 2 ] || { say "usage: tools/test_server.sh start|stop FOLDER"; exit 2; }
folder="$2"
server_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ ! -x "$server_bin/initdb" ]; then
    say "PostgreSQL's initdb is missing (package postgresql)"; exit 1
fi
server_as=()
if [ "$(id -u)" -eq 0 ]; then
    server_as=(runuser -u postgres --)
fi

case "$1" in
    start)
        mkdir -p "$folder"
        password="tkx-$RANDOM$RANDOM"
        printf '%s\n' "$password" >"$folder/password"
        openssl req -new -x509 -days 2 -nodes -subj "/CN=127.0.0.1" -keyout "$folder/tls.key" \
            -out "$folder/tls.crt" >/dev/null 2>&1 \
            || { say "the test server's certificate could not be made"; exit 1; }
        chmod 600 "$folder/tls.key"
        [ ${#server_as[@]} -eq 0 ] || chown -R postgres: "$folder"
        if ! "${server_as[@]}" "$server_bin/initdb" -D "$folder/data" -U tkx \
                --auth=scram-sha-256 --pwfile="$folder/password" -E UTF8 --locale=C.UTF-8 \
                >"$folder/initdb.log" 2>&1; then
            cat "$folder/initdb.log" >&2; say "the test server could not be made"; exit 1
        fi
        port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); \
print(s.getsockname()[1])')"
        if ! "${server_as[@]}" "$server_bin/pg_ctl" -D "$folder/data" -w \
                -l "$folder/server.log" \
                -o "-c listen_addresses=127.0.0.1 -p $port -k $folder -c ssl=on \
                    -c ssl_cert_file=$folder/tls.crt -c ssl_key_file=$folder/tls.key" \
                start >/dev/null; then
            cat "$folder/server.log" >&2; say "the test server did not start"; exit 1
        fi
        say "test server on 127.0.0.1:$port"
        echo "host=127.0.0.1 port=$port user=tkx password=$password dbname=postgres"
        ;;
    stop)
        "${server_as[@]}" "$server_bin/pg_ctl" -D "$folder/data" -m fast -w stop \
            >/dev/null 2>&1 || true
        rm -rf "$folder"
        ;;
    *)
        say "usage: tools/test_server.sh start|stop FOLDER"; exit 2
        ;;
esac
