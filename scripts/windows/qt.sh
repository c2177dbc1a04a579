#!/usr/bin/env bash
# Build Qt for 64-bit Windows from Debian's own qt6-base source package, with Debian's
# MinGW-w64 compilers, into a cache folder outside the clone:
#
#   scripts/windows/qt.sh [JOBS]
#
# prints the installed Qt's folder on its last line. The folder's name holds the source
# package's version and a hash of the options, the toolchain and the compiler, so a
# second run with the same inputs reuses it and a changed input builds afresh.
# QUINTARO_CACHE_DIR names another cache folder. The source comes through an apt source
# list of this script's own (the machine's lists are left as they are); the tools it needs
# are installed by scripts/setup.sh windows.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-$(nproc 2>/dev/null || echo 2)}
cache=${QUINTARO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quintaro}
toolchain="$root/cmake/MinGW64Toolchain.cmake"
mkdir -p "$cache"

# Only what the game and its tests use: Core, Gui, Widgets, Test and the Windows platform
# and style plug-ins. Debian's source leaves out the tablet header wintab.h, so tablet
# events are off; OpenGL, SQL, network, printing, D-Bus and the image plug-ins are not used.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_imageformatplugin=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
)

# A source list of this script's own, for Debian's archive as the machine names it.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
uri=http://deb.debian.org/debian
signed_by=/usr/share/keyrings/debian-archive-keyring.gpg
machine_sources=/etc/apt/sources.list.d/debian.sources
if [ -r "$machine_sources" ]; then
    # The first stanza is the main archive's (the security archive has its own).
    found_uri=$(awk '/^URIs:/ { print $2; exit }' "$machine_sources")
    found_key=$(awk '/^Signed-By:/ { print $2; exit }' "$machine_sources")
    [ -n "$found_uri" ] && uri=$found_uri
    [ -n "$found_key" ] && signed_by=$found_key
fi
cat >"$apt_dir/sources/qt-source.sources" <<SOURCES
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: $signed_by
SOURCES
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
version=$(apt-cache "${apt_options[@]}" showsrc qt6-base |
    awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)
[ -n "$version" ] || { echo "qt6-base: no source package found at $uri" >&2; exit 1; }

key=$( (printf '%s\n' "${options[@]}"; cat "$toolchain"; x86_64-w64-mingw32-g++-posix --version) |
    sha256sum | cut -c1-12)
prefix="$cache/qt-windows-${version//[:~+]/_}-$key"
if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows $version is in the cache" >&2
    echo "$prefix"
    exit 0
fi

work="$cache/qt-windows-build-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "qt6-base=$version")
# The source as Debian builds it: the upstream tarball with Debian's patches applied.
dsc=$(ls "$work"/qt6-base_*.dsc)
orig=$(ls "$work"/qt6-base_*.orig.tar.*)
mkdir -p "$work/src"
tar -xf "$orig" -C "$work/src" --strip-components=1
tar -xf "$(ls "$work"/qt6-base_*.debian.tar.*)" -C "$work/src"
if [ -f "$work/src/debian/patches/series" ]; then
    while read -r patch _; do
        case "$patch" in '' | '#'*) continue ;; esac
        patch -d "$work/src" -p1 -s -N <"$work/src/debian/patches/$patch"
    done <"$work/src/debian/patches/series"
fi

start=$(date +%s)
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$work/configure.log"
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build" >"$work/install.log"
# What the zip's licence notice names: where this Qt's source comes from.
mkdir -p "$prefix/share/quintaro-qt-source"
cp "$work/src/LICENSES/"LGPL-3.0-only.txt "$work/src/LICENSES/"GPL-3.0-only.txt \
    "$prefix/share/quintaro-qt-source/" 2>/dev/null || true
cp "$dsc" "$prefix/share/quintaro-qt-source/"
printf 'qt6-base %s\n%s/pool/main/q/qt6-base/\n' "$version" "$uri" \
    >"$prefix/share/quintaro-qt-source/SOURCE"
echo "Qt for Windows $version built in $(($(date +%s) - start)) s with -j$jobs" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
