#!/usr/bin/env bash
# Quintaro - a dice game. MIT licence, see LICENSE.
#
# bench/startup/startup.sh BUILD_DIR [RUNS]
#
# Start-up time and peak memory of the game against a bare Qt Widgets window of the
# same size, both built in BUILD_DIR and measured side by side on one private virtual
# X server: RUNS runs each (default 15), alternating, after one unmeasured run each to
# warm the file cache. Time runs from the process start to the main window's mapping;
# memory is the peak resident set. Prints the medians and their ratios against the
# goals (start-up within 1.3x, memory within 1.5x of the bare window). The bare window
# shows no text and so never loads a font; a window with one menu and one label is
# measured beside it, as the floor of any window that shows words.
# Measure a Release build: cmake --preset release -B /tmp/quintaro-release
set -euo pipefail

build=${1:?usage: startup.sh BUILD_DIR [RUNS]}
runs=${2:-15}
bin="$build/bin"
probe="$bin/quintaro_startup_probe"
for p in "$bin/quintaro" "$bin/quintaro_bare_window" "$bin/quintaro_menu_window" "$probe"; do
    [ -x "$p" ] || { echo "missing $p: build the targets quintaro and bench_startup_programs" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The game plays in a folder of its own with its pictures and cues, as it does for a
# player; the bare window runs in an empty one.
mkdir "$work/game" "$work/bare" "$work/menu"
for f in face1.bmp face2.bmp face3.bmp face4.bmp face5.bmp face6.bmp dice.wav ding.wav; do
    cp "$bin/$f" "$work/game/"
done

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

measure() { # name title folder program
    "$probe" "$2" "$3" "$4" >>"$work/$1.txt"
}

measure warm-game Quintaro "$work/game" "$bin/quintaro"
measure warm-bare "Bare window" "$work/bare" "$bin/quintaro_bare_window"
measure warm-menu "Menu window" "$work/menu" "$bin/quintaro_menu_window"
for _ in $(seq "$runs"); do
    measure game Quintaro "$work/game" "$bin/quintaro"
    measure bare "Bare window" "$work/bare" "$bin/quintaro_bare_window"
    measure menu "Menu window" "$work/menu" "$bin/quintaro_menu_window"
done

median() { # file column
    sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

game_ms=$(median "$work/game.txt" 1)
bare_ms=$(median "$work/bare.txt" 1)
menu_ms=$(median "$work/menu.txt" 1)
game_kb=$(median "$work/game.txt" 2)
bare_kb=$(median "$work/bare.txt" 2)
menu_kb=$(median "$work/menu.txt" 2)
awk -v gm="$game_ms" -v bm="$bare_ms" -v mm="$menu_ms" -v gk="$game_kb" -v bk="$bare_kb" \
    -v mk="$menu_kb" -v n="$runs" 'BEGIN {
    tr = gm / bm; mr = gk / bk
    printf "runs each: %d (medians)\n", n
    printf "%-12s %12s %14s\n", "", "start-up ms", "peak RSS kB"
    printf "%-12s %12.1f %14d\n", "quintaro", gm, gk
    printf "%-12s %12.1f %14d\n", "bare window", bm, bk
    printf "%-12s %12.1f %14d\n", "menu window", mm, mk
    printf "start-up ratio %.2f (goal 1.30: %s); against the menu window %.2f\n", tr,
        tr <= 1.3 ? "met" : "missed", gm / mm
    printf "memory ratio   %.2f (goal 1.50: %s); against the menu window %.2f\n", mr,
        mr <= 1.5 ? "met" : "missed", gk / mk
}'
