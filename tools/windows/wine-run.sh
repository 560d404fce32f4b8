#!/usr/bin/env bash
# Runs a Windows program of the suite under Wine, finding Qt's, libpq's, OpenSSL's and
# mingw's DLLs: the emulator of the Windows build (CMAKE_CROSSCOMPILING_EMULATOR), so that
# ctest and build steps run the .exe files as they run native programs. TKX_WINDOWS_QT names
# Qt's Windows prefix.
set -uo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tkx-windows/wineprefix}"
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
cache="$(dirname "${TKX_WINDOWS_QT:?}")"
export WINEPATH="$TKX_WINDOWS_QT/bin;$cache/libpq/bin;$cache/openssl/bin;$runtime"\
";/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="${TKX_WINDOWS_QT}/plugins"
# The program's output goes through files, not straight to the caller: Wine's console hosts
# of programs that a test killed can outlive them with the output still open, and ctest would
# wait on that output long after the test has ended.
output="$(mktemp)" errors="$(mktemp)"
trap 'rm -f "$output" "$errors"' EXIT
# Now and then Wine returns at once without starting the program, failing and having printed
# nothing. Such a start is tried once more; a program that ran (and printed) stands as it ran.
for attempt in 1 2; do
    wine "$@" >"$output" 2>"$errors"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ -s "$errors" ]; then break; fi
done
cat "$output"
cat "$errors" >&2
exit "$status"
