#!/usr/bin/env bash
# Follows the guide's set-up of the team's server (docs/rodavo.md, "Preparare il server") on a
# clean server data folder, made as a new Debian server has it, and checks that the programs
# then work there as the guide says, and that each message a team meets on the way is in the
# guide's table of messages. The guide's own command blocks run, those marked
# "<!-- prova: NAME -->"; only what stands for the machine is replaced: its configuration
# folder, the team's network (127.0.0.1 for 192.168.1.0/24, and for the server's name), the
# port, and systemd (pg_ctl). Usage: server_guide_check.sh GUIDE RODAVO. Exits 77 (skipped)
# where PostgreSQL's server is not installed.
set -euo pipefail
guide="$1"
rodavo="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server is not installed: skipped"
    exit 77
fi

work="$(mktemp -d)"
as=()
owner="$(id -un)"
if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root; Debian runs it as postgres.
    as=(runuser -u postgres --)
    owner=postgres
    chown postgres: "$work"
fi
conf="$work/data"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); \
print(s.getsockname()[1])')"
stop() {
    "${as[@]}" "$bin/pg_ctl" -D "$conf" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap stop EXIT

fail() { echo "FAIL: $*"; exit 1; }

# A block of the guide by its mark: the indented lines after it, without their indentation.
block() {
    local text
    text="$(awk -v mark="<!-- prova: $1 -->" '
        index($0, mark) { found = 1; next }
        found && !started && /^[[:space:]]*$/ { next }
        found && /^       / { started = 1; print substr($0, 8); next }
        found && started { exit }' "$guide")"
    [ -n "$text" ] || fail "the guide has no block marked \"prova: $1\""
    # This machine's folder, network and owner in place of the team's.
    sed -e "s|/etc/postgresql/15/main|$conf|g" -e "s|192\.168\.1\.0/24|127.0.0.1/32|g" \
        -e "s|pit-laptop\.local|127.0.0.1|g" -e "s|listen_addresses = '\*'|listen_addresses = \
'127.0.0.1'|" -e "s|chown postgres:|chown $owner:|g" <<<"$text"
}

# pg_ctl OPERATION [SERVER-OPTIONS]: the port and socket folder of this check on top of what
# the configuration says.
server() {
    "${as[@]}" "$bin/pg_ctl" -D "$conf" -w -l "$work/server.log" -o "-p $port -k $work ${2:-}" \
        "$1"
}

# What Rodavo says on the server as luca, with the password of the guide; its exit code in
# $status.
rodavo_as_luca() {
    local drive
    drive="$(mktemp -d -p "$work")"
    set +e
    said="$(XDG_DATA_HOME="$drive" QT_QPA_PLATFORM=offscreen \
        TKX_DATABASE="host=127.0.0.1 port=$port dbname=tkx user=luca password=una-password $1" \
        "$rodavo" --to-order 2>&1)"
    status=$?
    set -e
}

# The message that a team meets is in the guide's table (its first words, up to the place).
in_table() {
    grep -q "^| $1" "$guide" || fail "the guide's table of messages lacks \"$1\" ($said)"
}

# A clean Debian server: its configuration read from conf.d, connections only on the
# machine's own socket (peer there; trust here, for the user that runs this), TLS off without
# the snakeoil certificate, and no TCP for the team's computers.
"${as[@]}" "$bin/initdb" -D "$conf" -U postgres -E UTF8 --locale=C.UTF-8 >"$work/initdb.log" 2>&1 \
    || { cat "$work/initdb.log"; fail "initdb"; }
"${as[@]}" mkdir "$conf/conf.d"
"${as[@]}" sh -c "echo \"include_dir = 'conf.d'\" >> '$conf/postgresql.conf'"
"${as[@]}" sh -c "printf 'local all all trust\n' > '$conf/pg_hba.conf'"
server start "-c listen_addresses=" >/dev/null || { cat "$work/server.log"; fail "start"; }
psql_admin() { "${as[@]}" psql -X -q -v ON_ERROR_STOP=1 -h "$work" -p "$port" -U postgres "$@"; }

# Before the guide: the server does not listen to the network.
rodavo_as_luca ""
[ "$status" -ne 0 ] || fail "a server that listens to no network was reached"
grep -q "il server del database non risponde" <<<"$said" || fail "unexpected: $said"
in_table "il server del database non risponde"

# The guide's steps 2 to 6, as written.
block psql | psql_admin >/dev/null || fail "the guide's psql block"
bash -euo pipefail -c "$(block certificato)
$(block impostazioni)
$(block accessi)" >"$work/blocks.log" 2>&1 \
    || { cat "$work/blocks.log"; fail "the guide's shell blocks"; }
server restart >/dev/null || { cat "$work/server.log"; fail "restart with the guide's settings"; }

# The programs work there, encrypted, and the tables they make belong to tkx.
rodavo_as_luca "sslmode=require"
[ "$status" -eq 0 ] || fail "Rodavo on the guide's server: $said"
owner_of_gears="$(psql_admin -d tkx -A -t -c "SELECT tableowner FROM pg_tables \
WHERE tablename = 'gears'")"
[ "$owner_of_gears" = tkx ] || fail "Gears belongs to '$owner_of_gears', not to tkx"
# hostssl: a connection without TLS is refused, and the message is in the table.
rodavo_as_luca "sslmode=disable"
[ "$status" -ne 0 ] || fail "a connection without TLS was taken"
grep -q "(pg_hba.conf)" <<<"$said" || fail "unexpected: $said"
in_table "il server del database … non accetta connessioni"

# What the issue of a Debian without a certificate was: hostssl with TLS off refuses all.
"${as[@]}" sed -i '/^ssl/d' "$conf/conf.d/squadra.conf"
server restart >/dev/null || fail "restart without TLS"
rodavo_as_luca ""
[ "$status" -ne 0 ] || fail "hostssl took a connection from a server without TLS"
grep -q "(pg_hba.conf)" <<<"$said" || fail "unexpected: $said"
# The guide's way without TLS: host in place of hostssl.
"${as[@]}" sed -i 's/^hostssl /host /' "$conf/pg_hba.conf"
server restart >/dev/null || fail "restart with host"
rodavo_as_luca ""
[ "$status" -eq 0 ] || fail "Rodavo without TLS, as the guide says: $said"

# A wrong password is said, and so in the table.
rodavo_as_luca "password=sbagliata"
grep -q "password errata o mancante" <<<"$said" || fail "unexpected: $said"
in_table "password errata o mancante"
echo "the guide's server set-up works as written"
