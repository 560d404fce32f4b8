#!/usr/bin/env bash
# Tries the Windows installer as a user would, under Wine: a silent install into the Wine
# prefix, each installed program started once on the team's old Access file in C:\TKX\DB.mdb
# (Rodavo must import it into C:\TKX\DB.sqlite, the real Windows path, in Wine's drive C:,
# and list the gears), and a screenshot of each window drawn by Qt's Windows platform plugin
# on a virtual display, saved as docs/windows-<program>.png.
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
display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
sleep 1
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
[ "$failures" -eq 0 ] && say "the installer installs and the programs start under Wine"
exit "$failures"
