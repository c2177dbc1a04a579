#!/usr/bin/env bash
# Start the built game in play/, a folder of its own: the game reads its pictures and
# sounds from, and keeps its roster in, the folder it is started in. Files missing
# there are copied from the build first; files already there are kept, as the
# installed launcher does with the player's data folder.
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
# The faces at twice the size are for screens that scale by more than 1; the game does
# without them, so a build that lacks them is no failure.
for f in face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp dice.wav ding.wav \
    face1@2x.bmp face2@2x.bmp face3@2x.bmp face4@2x.bmp face5@2x.bmp face6@2x.bmp; do
    case "$f" in *@2x.bmp) [ -e "$bin/$f" ] || continue ;; esac
    if [ ! -e "$play/$f" ]; then
        # Under a scratch name first, so an interrupted copy never passes for the file.
        cp "$bin/$f" "$play/.$f.part"
        mv -f "$play/.$f.part" "$play/$f"
    fi
done
cd "$play"
exec "$bin/quintaro"
