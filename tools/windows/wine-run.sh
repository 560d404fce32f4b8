#!/usr/bin/env bash
# Runs a Windows program of the suite under Wine, finding Qt's and mingw's DLLs: the emulator
# of the Windows build (CMAKE_CROSSCOMPILING_EMULATOR), so that ctest and build steps run the
# .exe files as they run native programs. TKX_WINDOWS_QT names Qt's Windows prefix.
set -uo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tkx-windows/wineprefix}"
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
export WINEPATH="${TKX_WINDOWS_QT:?}/bin;$runtime;/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="${TKX_WINDOWS_QT}/plugins"
# The program's output goes through files, not straight to the caller: Wine's console hosts
# of programs that a test killed can outlive them with the output still open, and ctest would
# wait on that output long after the test has ended.
output="$(mktemp)" errors="$(mktemp)"
trap 'rm -f "$output" "$errors"' EXIT
wine "$@" >"$output" 2>"$errors"
status=$?
cat "$output"
cat "$errors" >&2
exit "$status"
