#!/usr/bin/env bash
# Tries the Windows installer as a user would, under Wine: a silent install into the Wine
# prefix, each installed program started once on the team's old Access file in C:\TKX\DB.mdb
# (Rodavo must import it into C:\TKX\DB.sqlite, the real Windows path, in Wine's drive C:,
# and list the gears), and a screenshot of each window drawn by Qt's Windows platform plugin
# on a virtual display, saved as docs/windows-<program>.png. With the Linux test server of
# ./tkx (TKX_TEST_POSTGRES), the installed Rodavo also moves those gears to a database of
# its own there, is pointed at it as "Database della squadra…" points a computer, and finds
# the gears there.
# Usage: installer_check.sh INSTALLER SCREENSHOT-TOOL DOCS-FOLDER
set -euo pipefail
installer="$1" screenshot="$2" docs="$3"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tkx-windows/wineprefix}"
say() { printf 'tkx: %s\n' "$*" >&2; }
failures=0
drive_c="$WINEPREFIX/drive_c"
folder='C:\Program Files\TKX racing tools'
installed="$drive_c/Program Files/TKX racing tools"

say "installing $(basename "$installer") silently into the Wine prefix"
wine "$installer" /S
# Wine's services can outlive the installer by a long while in a prefix used before.
timeout 120 wineserver -w || wineserver -k
for program in rodavo celvane trimbel; do
    [ -f "$installed/bin/$program.exe" ] \
        || { say "not installed: $program.exe"; failures=$((failures + 1)); }
    find "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TKX racing tools" \
        -iname "$program.lnk" | grep -q . || { say "no Start-menu shortcut for $program"; \
        failures=$((failures + 1)); }
done
[ -f "$installed/Uninstall.exe" ] || { say "no uninstaller"; failures=$((failures + 1)); }

# Each program on a virtual display, drawn by the Windows platform plugin (Wine's windows),
# the first of them on the old Access file.
rm -rf "$drive_c/TKX"
mkdir -p "$drive_c/TKX"
cp "$(dirname "$0")/../../platform/exchange/tests/data/access/team.mdb" "$drive_c/TKX/DB.mdb"
# Xvfb takes a free display and writes its number once it accepts clients.
ready="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 1200); do
    grep -q . "$ready" || ! kill -0 "$xvfb" 2>/dev/null && break
    sleep 0.1
done
grep -q . "$ready" || { say "the virtual display did not start"; exit 1; }
display=":$(head -n 1 "$ready")"
rm -f "$ready"
for program in rodavo celvane trimbel; do
    DISPLAY="$display" wine "$folder\\bin\\$program.exe" >/dev/null 2>&1 &
    started=$!
    if DISPLAY="$display" QT_QPA_PLATFORM=xcb "$screenshot" "$docs/windows-$program.png"; then
        say "screenshot: docs/windows-$program.png"
    else
        say "no window of $program"; failures=$((failures + 1))
    fi
    wineserver -k 2>/dev/null || true
    wait "$started" 2>/dev/null || true
done
for file in TKX/DB.sqlite TKX/img TKX/importazione-access.txt; do
    [ -e "$drive_c/$file" ] || { say "C:\\$file was not made"; failures=$((failures + 1)); }
done
grep -q "^Ingranaggi importati: 11" "$drive_c/TKX/importazione-access.txt" 2>/dev/null \
    || { say "the old Access file was not imported"; failures=$((failures + 1)); }

# The installed Rodavo on the team's server.
on_server() {
    local setting port password database connection shown
    setting() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$TKX_TEST_POSTGRES"; }
    port="$(setting port)" password="$(setting password)"
    database="tkx_installer_$$"
    psql "$TKX_TEST_POSTGRES" -qc "DROP DATABASE IF EXISTS $database" \
        -c "CREATE DATABASE $database" || return 1
    connection="host=127.0.0.1 port=$port dbname=$database user=tkx"
    # The password where the Windows libpq looks for it, as the dialog keeps it.
    appdata="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")"
    mkdir -p "$appdata/postgresql"
    printf '127.0.0.1:%s:%s:tkx:%s\n' "$port" "$database" "$password" \
        >"$appdata/postgresql/pgpass.conf"
    say "moving the gears to the test server with the installed Rodavo"
    wine "$folder\\bin\\rodavo.exe" --to-server "$connection" || return 1
    printf '[server]\nconnessione=%s\n' "$connection" >"$drive_c/TKX/server.ini"
    # A gear that only the server has tells its list from the local file's.
    psql "$TKX_TEST_POSTGRES dbname=$database" \
        -qc "INSERT INTO Gears (D, M, T, QTY) VALUES ('99', '48', 'P', '1')" || return 1
    wine "$folder\\bin\\rodavo.exe" --export-csv 'C:\TKX\dal-server.csv' || return 1
    shown="$(tail -n +2 "$drive_c/TKX/dal-server.csv" | wc -l)"
    [ "$shown" -eq 12 ] || { say "Rodavo lists $shown gears from the server, not 12"; return 1; }
    # The window in a Wine session of its own: the one of the tasks above has no display.
    wineserver -k 2>/dev/null || true
    DISPLAY="$display" wine "$folder\\bin\\rodavo.exe" >/dev/null 2>&1 &
    started=$!
    DISPLAY="$display" QT_QPA_PLATFORM=xcb "$screenshot" "$drive_c/TKX/rodavo-server.png" \
        || { say "no window of Rodavo on the server"; return 1; }
    wineserver -k 2>/dev/null || true
    wait "$started" 2>/dev/null || true
    psql "$TKX_TEST_POSTGRES" -qc "DROP DATABASE $database WITH (FORCE)"
    say "the installed Rodavo found the gears on the test server"
}
if [ -n "${TKX_TEST_POSTGRES:-}" ]; then
    appdata=""
    on_server || { say "the installed Rodavo did not work on the server"; \
        failures=$((failures + 1)); }
    # The Wine prefix serves the tests under Wine too: its drive C: goes back to the local
    # file, and the password goes.
    rm -f "$drive_c/TKX/server.ini"
    [ -z "$appdata" ] || rm -rf "$appdata/postgresql"
else
    say "no test server (TKX_TEST_POSTGRES): the installed Rodavo was not tried on one"
fi
[ "$failures" -eq 0 ] && say "the installer installs and the programs start under Wine"
exit "$failures"
