#!/usr/bin/env bash
# Set up Quintaro on a Debian or Ubuntu machine, build it, and then either play it or
# run every test.
#
#   scripts/setup.sh play   install what is missing, build, start the game
#   scripts/setup.sh test   install what is missing, build, run the whole test suite
#
# Packages are installed with apt-get (through sudo when not run as root). The build
# lives in build/dev; the game is started in play/, a folder of its own that holds the
# roster file and a copy of the pictures and sounds, as the installed launcher does.
set -euo pipefail

mode=${1:-}
case "$mode" in
    play | test) ;;
    *)
        echo "usage: $0 play|test" >&2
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
# What the test suite needs on top: a virtual X server and tools to drive it, a sound
# server to record cues from, clang's libFuzzer, Google Benchmark, the tools that pack and
# judge the Debian package, and clang-format for the layout check.
if [ "$mode" = test ]; then
    packages+=(libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick pulseaudio
        pulseaudio-utils clang libclang-rt-14-dev e2fsprogs appstream openbox qt6-gtk-platformtheme
        libxcb-damage0-dev dbus lintian dpkg-dev fakeroot file util-linux clang-format git)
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
cmake --preset dev
if [ "$mode" = test ]; then
    cmake --build --preset dev -j "$jobs"
    exec ctest --preset dev -j "$jobs"
fi

# Playing needs only the program and the files it reads.
cmake --build --preset dev -j "$jobs" --target quintaro

exec "$root/scripts/play.sh" "$root/build/dev/bin"
