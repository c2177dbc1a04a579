#!/usr/bin/env bash
# Set up Quintaro on a Debian or Ubuntu machine, build it, and then play it, run every
# test, or pack it as a Debian package.
#
#   scripts/setup.sh play           install what is missing, build, start the game
#   scripts/setup.sh test [PRESET]  install what is missing, build, run the whole test
#                                   suite (in build/PRESET; dev unless named, CI uses ci)
#   scripts/setup.sh package        install what is missing, make a release build without
#                                   the tests and pack it: build/release/quintaro_*.deb
#   scripts/setup.sh windows [test] install what is missing, build Qt for Windows (once; it
#                                   is kept in ~/.cache/quintaro), cross-build the game and
#                                   pack build/windows/quintaro-<version>-windows-x86_64.zip;
#                                   with test, also run the tests under wine and the
#                                   desktop check of the zip
#
# Packages are installed with apt-get (through sudo when not run as root). The build
# lives in build/dev; the game is started in play/, a folder of its own that holds the
# roster file and a copy of the pictures and sounds, as the installed launcher does.
set -euo pipefail

mode=${1:-}
preset=dev
case "$mode" in
    play | package) ;;
    test) preset=${2:-dev} ;;
    windows) [ "${2:-}" = "" ] || [ "${2:-}" = test ] || mode=bad ;;
esac
case "$mode" in
    play | package | test | windows) ;;
    *)
        echo "usage: $0 play|test [PRESET]|package|windows [test]" >&2
        exit 2
        ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# What building and playing need. The cues play through OpenAL, which reaches the sound
# server through the PulseAudio client library (PipeWire desktops serve it too) and
# falls back to ALSA; it loads both at run time, so they are named here.
packages=(cmake make g++ pkg-config qt6-base-dev libopenal-dev libpulse0 libasound2 libgl-dev
    fonts-dejavu-core fonts-dejavu-extra libxcb1-dev)
# What packing needs on top: CPack finds the programs with file, and dpkg-shlibdeps
# (in dpkg-dev) computes the libraries the package depends on.
if [ "$mode" = package ] || [ "$mode" = test ]; then
    packages+=(dpkg-dev file)
fi
# The Windows build: Debian's MinGW-w64 compilers and tools, the host's Qt for its moc, rcc
# and uic, what fetching and unpacking Debian's Qt source needs, and wine with a virtual X
# server and tools to drive it for the tests.
if [ "$mode" = windows ]; then
    packages=(cmake ninja-build qt6-base-dev g++-mingw-w64-x86-64-posix
        gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 xz-utils patch
        ca-certificates perl fonts-dejavu-core fonts-dejavu-extra)
    if [ "${2:-}" = test ]; then
        packages+=(wine wine64 xvfb xauth xdotool x11-utils imagemagick openbox unzip clang-format)
    fi
fi
# What the test suite needs on top: a virtual X server and tools to drive it, a sound
# server to record cues from, the accessibility bus and a listener on it that hears the
# game as a screen reader does, the screen reader orca and speech-dispatcher, which it
# speaks through on a desktop (the test gives it a speech server that writes down what it
# would say), clang's libFuzzer, Google Benchmark, the tools that judge the Debian package
# (lintian, and hardening-check in devscripts), clang-format for the layout check, clazy
# for the Qt checks, and Ninja for the CI build.
if [ "$mode" = test ]; then
    packages+=(libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick pulseaudio
        pulseaudio-utils clang libclang-rt-14-dev e2fsprogs appstream openbox qt6-gtk-platformtheme
        libxcb-damage0-dev libxcb-xtest0-dev dbus at-spi2-core python3 python3-pyatspi
        gir1.2-atspi-2.0 orca speech-dispatcher lintian fakeroot util-linux clang-format git
        ninja-build devscripts clazy)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = windows ]; then
    exec "$root/scripts/windows/build.sh" "${2:-zip}"
fi
if [ "$mode" = package ]; then
    cmake --preset release -DQUINTARO_TESTS=OFF -DQUINTARO_BENCH=OFF
    cmake --build --preset release -j "$jobs"
    (cd build/release && cpack -G DEB)
    for deb in build/release/quintaro_*.deb; do
        echo "Packed $deb; to install it: sudo apt install ./$deb"
    done
    exit 0
fi
cmake --preset "$preset"
if [ "$mode" = test ]; then
    cmake --build --preset "$preset" -j "$jobs"
    exec ctest --preset "$preset" -j "$jobs"
fi

# Playing needs only the program and the files it reads.
cmake --build --preset dev -j "$jobs" --target quintaro

exec "$root/scripts/play.sh" "$root/build/dev/bin"
