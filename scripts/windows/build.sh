#!/usr/bin/env bash
# The Windows build, run by scripts/setup.sh once the packages are in:
#
#   scripts/windows/build.sh zip    Qt for Windows (built once, then from its cache), the
#                                   game with the windows preset, and the zip:
#                                   build/windows/quintaro-<version>-windows-x86_64.zip
#   scripts/windows/build.sh test   the same with the tests, then the tests under wine
#                                   and the desktop check of the zip (tests/windows/)
set -euo pipefail

mode=${1:-zip}
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=${QUINTARO_JOBS:-$(nproc 2>/dev/null || echo 2)}

QUINTARO_QT_WINDOWS=$(scripts/windows/qt.sh "$jobs" | tail -n 1)
export QUINTARO_QT_WINDOWS
echo "Qt for Windows: $QUINTARO_QT_WINDOWS"

tests=OFF
[ "$mode" = test ] && tests=ON
cmake --preset windows -DQUINTARO_TESTS="$tests"
cmake --build --preset windows -j "$jobs"
cmake --build --preset windows -j "$jobs" --target windows_zip
zip=$(ls build/windows/quintaro-*-windows-x86_64.zip)
echo "Packed $zip ($(stat -c %s "$zip") bytes)"
[ "$mode" = test ] || exit 0

# The test programs under wine (scripts/windows/wine-test.sh, which the preset names as
# the emulator), in a wine prefix of the run's own; the DLLs of Qt and MinGW are found
# through WINEPATH, which each test's environment names.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quintaro-wine.XXXXXX")
trap 'WINEPREFIX="$prefix/wine" wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wineserver -w
ctest --preset windows -j "$jobs"
tests/windows/desktop-check.sh "$zip" build/windows/desktop-check.png
