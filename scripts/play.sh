#!/usr/bin/env bash
# Start the built game in play/, a folder of its own: the game reads its pictures and
# sounds from, and keeps its roster in, the folder it is started in.
set -euo pipefail
bin=${1:?usage: play.sh BUILD_BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$bin/quintaro" ]; then
    echo "The game is not built yet: $bin/quintaro is missing." >&2
    exit 1
fi
play="$root/play"
mkdir -p "$play"
for f in face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp dice.wav ding.wav; do
    [ -e "$play/$f" ] || cp "$bin/$f" "$play/$f"
done
cd "$play"
exec "$bin/quintaro"
