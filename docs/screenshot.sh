#!/usr/bin/env bash
# Quintaro - a dice game. MIT licence, see LICENSE.
#
# docs/screenshot.sh BUILD_BIN_DIR [OUT.png]
#
# Takes the README's picture of a game in progress with the real program on a private
# virtual X server: two players, Ann and Ben, are added and picked; Ann scores Chance,
# Ben scores Sixes, and Ann's second turn is shown after she has saved two dice and
# rolled the other three again. Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

bin=$(cd "${1:?usage: screenshot.sh BUILD_BIN_DIR [OUT.png]}" && pwd)
out=${2:-$(cd "$(dirname "$0")" && pwd)/screenshot.png}
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

(cd "$work" && exec "$bin/quintaro") &
game_pid=$!

wait_for() { # title: prints the window id once it is on show
    for _ in $(seq 200); do
        if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$id" ]; then
            echo "$id"
            return
        fi
        sleep 0.05
    done
    echo "no window \"$1\"" >&2
    exit 1
}
origin() { # window: sets X and Y to its top left corner
    eval "$(xdotool getwindowgeometry --shell "$1")"
    X=$X Y=$Y
}
click() { # x y, relative to the origin last taken
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    sleep 0.3
}

main=$(wait_for Quintaro)
origin "$main"
# Client area of the main window starts under the 18-pixel menu bar.
menu=18
click 19 8 # File
xdotool key n # New Game
sleep 0.5

dialog=$(wait_for Players)
origin "$dialog"
for name in Ann Ben; do
    click 60 19 # the name box
    xdotool type --delay 20 "$name"
    click 60 42 # Add Name To List
done
click 30 82 # Ann
xdotool keydown ctrl
click 30 98 # Ben
xdotool keyup ctrl
click 88 351 # Done
sleep 0.5

origin "$main"
roll() { click 96 $((menu + 8 + 417)); }
score() { # row of the score card
    click 350 $((menu + 8 + 1 + $1 * 23 + 11))
    xdotool key Return
    sleep 2.6 # the pause before the next player's turn
}
die() { click 47 $((menu + 60 * $1 + 27)); }

roll
score 15 # Ann: Chance
roll
score 6 # Ben: Sixes
roll
die 1
die 3
roll # pick up the other three
roll # and roll them again
xdotool mousemove 1000 880
sleep 0.5
import -window "$main" "$out"
echo "wrote $out"
