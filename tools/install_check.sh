#!/usr/bin/env bash
# Installs the built suite into a scratch folder and checks that the programs, their icons,
# desktop entries, man pages and guides land where a desktop looks for them, that the entries
# are valid, and that the installed programs answer --help and --version without a display.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# shellcheck source=tools/contents.sh
source "$tools/contents.sh"

failures=0
check() { [ -e "$root/usr/$1" ] || { echo "missing: /usr/$1"; failures=$((failures + 1)); }; }

# The Windows build installs one folder as the installer lays it out: the programs with the
# libraries and plugins they load beside them, and the guides.
if [ "${2:-linux}" = windows ]; then
    for file in bin/rodavo.exe bin/celvane.exe bin/trimbel.exe bin/tkx-access-import.exe \
                bin/Qt6Core.dll bin/Qt6Gui.dll \
                bin/Qt6Widgets.dll bin/platforms/qwindows.dll bin/platforms/qoffscreen.dll \
                bin/imageformats/qjpeg.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll \
                bin/libwinpthread-1.dll bin/translations/qtbase_it.qm \
                share/doc/tkx-racing-tools/rodavo.md; do
        check "$file"
    done
    ls "$root/usr/bin/styles/"*.dll >/dev/null 2>&1 || { echo "missing: a style plugin"; \
        failures=$((failures + 1)); }
    if [ "$failures" -eq 0 ]; then echo "install: all in place"; fi
    exit "$failures"
fi
for program in rodavo celvane trimbel; do
    check "bin/$program"
    check "share/applications/$program.desktop"
    check "share/man/man1/$program.1.gz"
    check "share/doc/tkx-racing-tools/$program.md"
    if [ -x "$root/usr/bin/$program" ]; then
        # Without a display: the answers come before any window.
        headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program")
        "${headless[@]}" --help | grep -q "^Utilizzo: " \
            || { echo "$program --help: no usage"; failures=$((failures + 1)); }
        "${headless[@]}" --version | grep -q " 1\." \
            || { echo "$program --version: no version"; failures=$((failures + 1)); }
        if "${headless[@]}" --no-such-option 2>/dev/null; then
            echo "$program accepts an unknown option"; failures=$((failures + 1))
        fi
    fi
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
for shot in $(screenshot_files); do
    check "share/doc/tkx-racing-tools/$shot"
done
check "libexec/tkx-racing-tools/tkx-access-import"
check "share/doc/tkx-racing-tools/copyright"
check "share/doc/tkx-racing-tools/changelog.gz"
# Nothing of the build tree: only what the suite installs.
unexpected=$(cd "$root/usr" && find . -type f | sed 's|^\./||' \
    | grep -v -E -f <(installed_patterns) || true)
if [ -n "$unexpected" ]; then
    echo "unexpected files:"; echo "$unexpected"; failures=$((failures + 1))
fi

if [ "$failures" -eq 0 ]; then echo "install: all in place"; fi
[ "$failures" -eq 0 ]
