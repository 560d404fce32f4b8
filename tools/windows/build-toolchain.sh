#!/usr/bin/env bash
# Builds what the Windows build of the suite needs and Debian has no mingw package of, once,
# into ${XDG_CACHE_HOME:-~/.cache}/tkx-windows: Qt's base module from Debian's own source
# package (the version of the machine's qt6-base-dev), the SQLite library from Debian's sqlite3
# source, OpenSSL's libraries from Debian's openssl source, libpq with them from Debian's
# PostgreSQL source (the series of the machine's libpq-dev) and GoogleTest from
# /usr/src/googletest, all with Debian's mingw-w64.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
toolchain="$here/tools/windows/mingw-toolchain.cmake"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tkx-windows"
qtVersion="$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')"
qt="$cache/qt-$qtVersion"
say() { printf 'tkx: %s\n' "$*" >&2; }
mkdir -p "$cache/src"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Source packages: the machine's own Debian sources, with deb-src added beside them.
add_source_entries() {
    local sources=/etc/apt/sources.list.d/tkx-deb-src.sources
    if [ ! -e "$sources" ] && [ -e /etc/apt/sources.list.d/debian.sources ]; then
        say "adding Debian's source entries beside the machine's own"
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | "${sudo[@]}" tee "$sources" >/dev/null
        "${sudo[@]}" apt-get update -qq
    fi
}

fetch_source() {
    local package="$1"
    if ! ls "$cache/src/${package}"_*.orig.tar.* >/dev/null 2>&1; then
        if ! (cd "$cache/src" && apt-get source --download-only -qq "$package" \
                >/dev/null 2>&1 </dev/null); then
            add_source_entries
            (cd "$cache/src" && apt-get source --download-only -qq "$package" >/dev/null 2>&1)
        fi
    fi
    ls "$cache/src/${package}"_*.orig.tar.* | head -n 1
}

# The newest release of a source package whose files the mirror still has: a security update
# may list a version whose files are gone, where an earlier release of the series serves.
fetch_series() {
    local package="$1" version
    if ! ls "$cache/src/${package}"_*.orig.tar.* >/dev/null 2>&1; then
        add_source_entries
        for version in $(apt-cache showsrc "$package" 2>/dev/null \
                         | awk '/^Version:/ { print $2 }' | sort -rV); do
            (cd "$cache/src" && apt-get source --download-only -qq "$package=$version" \
                >/dev/null 2>&1 </dev/null) && break
            rm -f "$cache/src/${package}"_*
        done
    fi
    ls "$cache/src/${package}"_*.orig.tar.* | head -n 1
}

if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    say "building Qt $qtVersion for Windows once (about 15 to 45 minutes on 2 cores)"
    archive="$(fetch_source qt6-base)"
    rm -rf "$cache/qtbase-src" "$cache/qtbase-build"
    mkdir -p "$cache/qtbase-src"
    tar -xJf "$archive" -C "$cache/qtbase-src" --strip-components=1
    options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
             -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
             -DFEATURE_pkg_config=OFF -DINPUT_opengl=no -DFEATURE_freetype=ON)
    # Only what the programs use: Core, Gui, Widgets and Test, the Windows and offscreen
    # platforms, JPEG and the Windows style. Every module, plugin and widget past that is
    # configured out, so that a new machine builds Qt in less time (its share of a cold
    # ./tkx windows).
    for feature in network sql dbus printsupport concurrent xml vulkan direct2d directwrite3 \
                   tabletevent system_zlib system_pcre2 system_doubleconversion \
                   system_harfbuzz system_freetype system_libpng system_jpeg system_libb2 \
                   system_md4c system_textmarkdownreader \
                   textmarkdownreader textmarkdownwriter textodfwriter pdf movie gif ico \
                   imageformat_ppm imageformat_xbm sharedmemory \
                   systemsemaphore sessionmanager systemtrayicon itemmodeltester \
                   style_stylesheet cssparser graphicseffect mdiarea dockwidget \
                   undocommand undostack undogroup undoview wizard splashscreen lcdnumber dial \
                   fontcombobox keysequenceedit columnview toolbox fontdialog colordialog \
                   errormessage progressdialog commandlinkbutton scroller; do
        options+=("-DFEATURE_$feature=OFF")
    done
    cmake -S "$cache/qtbase-src" -B "$cache/qtbase-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${options[@]}" >/dev/null
    cmake --build "$cache/qtbase-build" --parallel "$(nproc)" >&2
    cmake --install "$cache/qtbase-build" >/dev/null
    rm -rf "$cache/qtbase-src" "$cache/qtbase-build"
fi

if [ ! -f "$cache/sqlite/lib/libsqlite3.a" ]; then
    say "building SQLite for Windows once"
    archive="$(ls "$cache/src"/sqlite3_*.orig.tar.* 2>/dev/null | grep -v www | head -n 1 || true)"
    [ -n "$archive" ] || { fetch_source sqlite3 >/dev/null;
        archive="$(ls "$cache/src"/sqlite3_*.orig.tar.* | grep -v www | head -n 1)"; }
    rm -rf "$cache/sqlite-src" && mkdir -p "$cache/sqlite-src" "$cache/sqlite/include" \
        "$cache/sqlite/lib"
    tar -xJf "$archive" -C "$cache/sqlite-src" --strip-components=1
    # The amalgamation (one sqlite3.c) is generated by the source tree's own make rule.
    (cd "$cache/sqlite-src" && ./configure --quiet >/dev/null && make sqlite3.c >/dev/null)
    x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -c "$cache/sqlite-src/sqlite3.c" \
        -o "$cache/sqlite-src/sqlite3.o"
    x86_64-w64-mingw32-ar rcs "$cache/sqlite/lib/libsqlite3.a" "$cache/sqlite-src/sqlite3.o"
    cp "$cache/sqlite-src/sqlite3.h" "$cache/sqlite/include/"
    rm -rf "$cache/sqlite-src"
fi

# OpenSSL, for libpq's TLS: Debian has no mingw build of it. Only the two libraries (no
# command-line program, no tests), as DLLs shipped beside libpq.
if [ ! -f "$cache/openssl/lib/pkgconfig/libssl.pc" ]; then
    say "building OpenSSL for Windows once"
    archive="$(fetch_series openssl)"
    rm -rf "$cache/openssl-src" "$cache/openssl" && mkdir -p "$cache/openssl-src"
    tar -xf "$archive" -C "$cache/openssl-src" --strip-components=1
    (cd "$cache/openssl-src" \
        && ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- CC=gcc-posix \
               shared no-tests no-module no-engine --prefix="$cache/openssl" \
               --libdir=lib >/dev/null \
        && make --jobs "$(nproc)" build_libs >/dev/null \
        && make install_dev >/dev/null)
    rm -rf "$cache/openssl-src"
    # libpq is built again with it.
    rm -rf "$cache/libpq"
fi

if [ ! -f "$cache/libpq/lib/pkgconfig/libpq.pc" ]; then
    say "building libpq for Windows once"
    series="$(dpkg-query -W -f='${Version}' libpq-dev | cut -d. -f1)"
    archive="$(fetch_series "postgresql-$series")"
    rm -rf "$cache/postgresql-src" "$cache/libpq" && mkdir -p "$cache/postgresql-src"
    tar -xf "$archive" -C "$cache/postgresql-src" --strip-components=1
    # With the OpenSSL above: TLS from Windows as from Linux.
    (cd "$cache/postgresql-src" \
        && ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
               --without-readline --without-zlib --without-icu --with-ssl=openssl \
               CPPFLAGS="-I$cache/openssl/include" LDFLAGS="-L$cache/openssl/lib" \
               --prefix="$cache/libpq" >/dev/null \
        && make -C src/interfaces/libpq --jobs "$(nproc)" >/dev/null \
        && make -C src/interfaces/libpq install >/dev/null \
        && cp src/include/postgres_ext.h src/include/pg_config_ext.h "$cache/libpq/include/")
    rm -rf "$cache/postgresql-src"
fi

if [ ! -f "$cache/gtest/lib/libgtest.a" ]; then
    say "building GoogleTest for Windows once"
    rm -rf "$cache/gtest-build"
    cmake -S /usr/src/googletest -B "$cache/gtest-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$cache/gtest" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$cache/gtest-build" >&2
    cmake --install "$cache/gtest-build" >/dev/null
    rm -rf "$cache/gtest-build"
fi

# The licences of the libraries that the Windows programs carry with them, kept in each
# library's folder for the installer (SQLite is in the public domain; GoogleTest is not
# shipped).
licence() {
    local folder="$1" archive="$2" member="$3"
    [ -s "$folder/licenses/$(basename "$member")" ] && return 0
    mkdir -p "$folder/licenses"
    tar -xOf "$archive" --wildcards "*/$member" >"$folder/licenses/$(basename "$member")"
}
if [ ! -s "$qt/licenses/LGPL-3.0-only.txt" ] || [ ! -s "$cache/openssl/licenses/LICENSE.txt" ] \
        || [ ! -s "$cache/libpq/licenses/COPYRIGHT" ]; then
    say "keeping the libraries' licences"
    series="$(dpkg-query -W -f='${Version}' libpq-dev | cut -d. -f1)"
    for member in LICENSES/LGPL-3.0-only.txt LICENSES/GPL-3.0-only.txt; do
        licence "$qt" "$(fetch_source qt6-base)" "$member"
    done
    licence "$cache/openssl" "$(fetch_series openssl)" LICENSE.txt
    licence "$cache/libpq" "$(fetch_series "postgresql-$series")" COPYRIGHT
fi
say "Windows libraries ready in $cache"
