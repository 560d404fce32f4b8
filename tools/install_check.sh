#!/usr/bin/env bash
# Installs the built suite into a scratch folder and checks that the programs, their icons and
# their desktop entries land where a desktop looks for them, and that the entries are valid.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

failures=0
check() { [ -e "$root/usr/$1" ] || { echo "missing: /usr/$1"; failures=$((failures + 1)); }; }
for program in rodavo celvane trimbel; do
    check "bin/$program"
    check "share/applications/$program.desktop"
    for size in 16 24 32 48 64 128 256; do
        check "share/icons/hicolor/${size}x${size}/apps/$program.png"
    done
    if [ -e "$root/usr/share/applications/$program.desktop" ]; then
        desktop-file-validate "$root/usr/share/applications/$program.desktop" \
            || failures=$((failures + 1))
        grep -q "^Comment\[it\]=" "$root/usr/share/applications/$program.desktop" \
            || { echo "$program.desktop: no Italian comment"; failures=$((failures + 1)); }
    fi
done
# Nothing of the build tree: only the programs, their entries and icons.
unexpected=$(cd "$root/usr" && find . -type f | grep -v -E \
    '^\./bin/(rodavo|celvane|trimbel)$|^\./share/applications/(rodavo|celvane|trimbel)\.desktop$|^\./share/icons/hicolor/[0-9]+x[0-9]+/apps/(rodavo|celvane|trimbel)\.png$' \
    || true)
[ -z "$unexpected" ] || { echo "unexpected files:"; echo "$unexpected"; failures=$((failures + 1)); }

if [ "$failures" -eq 0 ]; then echo "install: all in place"; fi
[ "$failures" -eq 0 ]
