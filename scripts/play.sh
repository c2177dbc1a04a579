#!/usr/bin/env bash
# Start the built game in play/, a folder of its own, where it keeps its roster. The
# game reads its pictures and sounds from beside itself (the build's bin folder), unless
# play/ holds a file of the same name: put faces or sounds of your own there. Copies an
# earlier version of this script made, still the same as the build's, are taken out, so
# that they hide no later change.
#
#   scripts/play.sh BUILD_BIN_DIR      e.g. scripts/play.sh build/dev/bin
set -euo pipefail
bin=${1:?usage: play.sh BUILD_BIN_DIR}
bin=$(cd "$bin" 2>/dev/null && pwd) || {
    echo "No such build folder: $1" >&2
    exit 1
}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$bin/quintaro" ]; then
    echo "The game is not built yet: $bin/quintaro is missing." >&2
    exit 1
fi
play="$root/play"
mkdir -p "$play"
for f in face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp dice.wav ding.wav \
    face1@2x.bmp face2@2x.bmp face3@2x.bmp face4@2x.bmp face5@2x.bmp face6@2x.bmp; do
    if [ -f "$play/$f" ] && [ ! -L "$play/$f" ] && [ -f "$bin/$f" ] &&
        cmp -s "$play/$f" "$bin/$f"; then
        rm -f "$play/$f"
    fi
done
cd "$play"
exec "$bin/quintaro"
