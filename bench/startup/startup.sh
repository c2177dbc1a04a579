#!/usr/bin/env bash
# Quintaro - a dice game. MIT licence, see LICENSE.
#
# bench/startup/startup.sh BUILD_DIR [RUNS]
#
# The game's start-up against two reference windows built in BUILD_DIR, side by side on
# one private virtual X server, inside one session bus (without one, every Qt program
# starts a bus of its own, which skews the figures):
#
# 1. The first full frame: the time from the process start until the areas the X server
#    reports drawn after the window's mapping cover the window (startup_probe), and the
#    peak resident memory. The floor window has the game's size, place, background and
#    four menus and nothing else: the game's first frame at its least. The bare window
#    has only the size, place and background; it shows no text and so never loads a
#    font. RUNS rounds (default 31), each program once a round in a rotating order,
#    after one unmeasured run each; printed are the medians and the medians of the
#    ratios within a round, against the goal of 1.1x the floor (QUINTARO_BENCH_GOAL
#    sets another). With QUINTARO_BENCH_BUSY_DISK=1 each round is followed by one run
#    while a writer flushes to the disk of the game's folder in a loop, and those rounds
#    are reported apart: what a flush before the first frame costs on a busy disk.
# 2. The game's start-up with 0, 10^4, 10^5 and 10^6 records in PlayRec.inf, each size
#    in alternation with the empty roster, and the extra cost of each size over it. The
#    goal: the extra cost at 10^6 at most 15x that at 10^5 (linear is 10x). Five rounds
#    a size, or where a start takes over 2 s three, and one at 10^6 records. A start
#    that shows no frame within the cap (QUINTARO_BENCH_CAP seconds, default 120) is
#    killed and shown as "> cap".
#
# Environment: QUINTARO_BENCH_BASELINE_DIR (the folder of another build of the game, with
# its pictures and cues: it is measured in the same rounds, in the same rotation, and
# shown beside the game with its own ratios, so that two builds are compared under the
# same load), QUINTARO_BENCH_SIZES (default "10000 100000 1000000"; empty skips the
# second table), QUINTARO_BENCH_DISPLAY (an X display number to use instead of the
# first free one), QUINTARO_BENCH_GAME_DIR (the folder of the game and its pictures and
# cues, to measure another build of the game against the same reference windows).
# Missing Xvfb or dbus-run-session skips the benchmark (status 0).
# Measure a Release build:
#   cmake --preset release && cmake --build --preset release -j4 --target bench_startup
set -euo pipefail

build=${1:?usage: startup.sh BUILD_DIR [RUNS]}
runs=${2:-31}
goal=${QUINTARO_BENCH_GOAL:-1.1}
bin=$(cd "$build" && pwd)/bin
game_bin=$(cd "${QUINTARO_BENCH_GAME_DIR:-$bin}" && pwd)
probe="$bin/quintaro_startup_probe"
cap=${QUINTARO_BENCH_CAP:-120}
sizes=${QUINTARO_BENCH_SIZES-10000 100000 1000000}

for tool in Xvfb dbus-run-session; do
    if ! command -v "$tool" >/dev/null; then
        echo "start-up benchmark skipped: $tool is not installed" >&2
        exit 0
    fi
done
base_bin=
[ -z "${QUINTARO_BENCH_BASELINE_DIR:-}" ] || base_bin=$(cd "$QUINTARO_BENCH_BASELINE_DIR" && pwd)
for p in ${base_bin:+"$base_bin/quintaro"} "$game_bin/quintaro" "$bin/quintaro_bare_window" "$bin/quintaro_floor_window" "$probe" \
    "$bin/quintaro_roster_file"; do
    [ -x "$p" ] || { echo "missing $p: build the target bench_startup_programs" >&2; exit 2; }
done
if [ -z "${QUINTARO_BENCH_IN_BUS:-}" ]; then
    QUINTARO_BENCH_IN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
xvfb_pid=
busy_pid=
cleanup() {
    if [ -n "$busy_pid" ]; then
        kill "$busy_pid" 2>/dev/null || true
        wait "$busy_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    [ -z "${QUINTARO_BENCH_KEEP:-}" ] || cp -r "$work" "$QUINTARO_BENCH_KEEP"
    rm -rf "$work"
}
trap cleanup EXIT

# The game plays in a folder of its own with all its pictures and cues, as it does for
# a player; the reference windows run in an empty one.
mkdir "$work/game" "$work/base" "$work/empty" "$work/runtime" "$work/roster"
chmod 700 "$work/runtime"
for f in "$game_bin"/face*.bmp "$game_bin"/*.wav; do
    cp "$f" "$work/game/"
    cp "$f" "$work/roster/"
done
if [ -n "$base_bin" ]; then
    for f in "$base_bin"/face*.bmp "$base_bin"/*.wav; do
        cp "$f" "$work/base/"
    done
fi

# Xvfb writes the display number once it accepts clients. It must not reset when the
# last client leaves, as it does between two runs: a run starting during the reset
# could not connect.
display_arg=()
[ -z "${QUINTARO_BENCH_DISPLAY:-}" ] || display_arg=(":${QUINTARO_BENCH_DISPLAY#:}")
Xvfb "${display_arg[@]}" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.1
done
if ! kill -0 "$xvfb_pid" 2>/dev/null || [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY

# measure FILE TITLE FOLDER PROGRAM: appends "frame_ms peak_kB map_ms" ("-" for a frame
# not shown within the cap).
measure() {
    local status=0
    "$probe" -t "$cap" "$2" "$3" "$4" >>"$1" 2>>"$work/probe.log" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
        echo "the probe failed on $4:" >&2
        cat "$work/probe.log" >&2
        exit 1
    fi
}
game() { measure "$1" Quintaro "$2" "$game_bin/quintaro"; }
floor() { measure "$1" "Floor window" "$work/empty" "$bin/quintaro_floor_window"; }
bare() { measure "$1" "Bare window" "$work/empty" "$bin/quintaro_bare_window"; }
base() { measure "$1" Quintaro "$work/base" "$base_bin/quintaro"; }

# median FILE COLUMN: the median of a column of numbers. A frame that never came ("-")
# counts as 1e18, above every other.
median() {
    awk -v c="$2" '{ print ($c == "-" ? 1e18 : $c) }' "$1" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
              print m }'
}
# ratio_median A B COLUMN: the median of the line-by-line ratios A/B.
ratio_median() {
    paste -d' ' "$1" "$2" | awk -v c="$3" '{ n = split($0, f, " "); h = n / 2
        printf "%.6f\n", f[c] / f[h + c] }' | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
              print m }'
}

# 1. The first frame, against the floor and the bare window.
# one NAME [SUFFIX]: one run of the program of that name into its file.
one() {
    case $1 in
    game) game "$work/game${2:-}.txt" "$work/game" ;;
    base) base "$work/base${2:-}.txt" ;;
    *) "$1" "$work/$1${2:-}.txt" ;;
    esac
}
# A busy disk: 4 MB written and flushed, again and again, beside the game's folder.
busy_disk() {
    while :; do
        dd if=/dev/zero of="$work/busy.load" bs=64k count=64 conv=fdatasync status=none
    done
}
programs=(game floor bare)
[ -z "$base_bin" ] || programs+=(base)
count=${#programs[@]}
for p in "${programs[@]}"; do
    case $p in
    game) game "$work/warm.txt" "$work/game" ;;
    base) base "$work/warm.txt" ;;
    *) "$p" "$work/warm.txt" ;;
    esac
done
for round in $(seq "$runs"); do
    # Each round starts with another program, so none always runs first or last.
    for ((i = 0; i < count; ++i)); do
        one "${programs[$(((round + i) % count))]}"
    done
    if [ -n "${QUINTARO_BENCH_BUSY_DISK:-}" ]; then
        busy_disk &
        busy_pid=$!
        for ((i = 0; i < count; ++i)); do
            one "${programs[$(((round + i) % count))]}" -busy
        done
        kill "$busy_pid"
        wait "$busy_pid" 2>/dev/null || true
        busy_pid=
    fi
done

# summary SUFFIX TITLE: the table of the rounds whose files end in SUFFIX.
summary() {
    local f=$1
    {
        for w in game floor bare; do
            echo "$w $(median "$work/$w$f.txt" 1) $(median "$work/$w$f.txt" 2) $(median "$work/$w$f.txt" 3)"
        done
        for col in 1 2; do
            echo "ratio$col $(ratio_median "$work/game$f.txt" "$work/floor$f.txt" "$col")" \
                "$(ratio_median "$work/game$f.txt" "$work/bare$f.txt" "$col")"
        done
        if [ -n "$base_bin" ]; then
            echo "base $(median "$work/base$f.txt" 1) $(median "$work/base$f.txt" 2) $(median "$work/base$f.txt" 3)"
            for col in 1 2; do
                echo "bratio$col $(ratio_median "$work/base$f.txt" "$work/floor$f.txt" "$col")" \
                    "$(ratio_median "$work/base$f.txt" "$work/bare$f.txt" "$col")" \
                    "$(ratio_median "$work/game$f.txt" "$work/base$f.txt" "$col")"
            done
        fi
    } | awk -v n="$runs" -v goal="$goal" -v title="$2" '
    $1 == "game" || $1 == "floor" || $1 == "bare" || $1 == "base" {
        ms[$1] = $2; kb[$1] = $3; map[$1] = $4
    }
    $1 == "ratio1" { tf = $2; tb = $3 }
    $1 == "ratio2" { mf = $2; mb = $3 }
    $1 == "bratio1" { btf = $2; btb = $3; tg = $4 }
    $1 == "bratio2" { bmf = $2; bmb = $3; mg = $4 }
    END {
        printf "First full frame%s: %d rounds, medians\n", title, n
        printf "%-14s %14s %12s %14s\n", "", "first frame ms", "mapped ms", "peak RSS kB"
        printf "%-14s %14.1f %12.1f %14d\n", "game", ms["game"], map["game"], kb["game"]
        printf "%-14s %14.1f %12.1f %14d\n", "floor window", ms["floor"], map["floor"], kb["floor"]
        printf "%-14s %14.1f %12.1f %14d\n", "bare window", ms["bare"], map["bare"], kb["bare"]
        printf "%-14s %14s %12s %14s\n", "ratio", "game/floor", "game/bare", "goal"
        printf "%-14s %14.3f %12.3f %14s\n", "first frame", tf, tb,
            sprintf("%.2f %s", goal, tf <= goal ? "met" : "missed")
        printf "%-14s %14.3f %12.3f %14s\n", "peak memory", mf, mb,
            sprintf("%.2f %s", goal, mf <= goal ? "met" : "missed")
        if ("base" in ms) {
            printf "baseline build (the same rounds)\n"
            printf "%-14s %14.1f %12.1f %14d\n", "baseline game", ms["base"], map["base"],
                kb["base"]
            printf "%-14s %14s %12s %14s\n", "ratio", "base/floor", "base/bare", "game/base"
            printf "%-14s %14.3f %12.3f %14.3f\n", "first frame", btf, btb, tg
            printf "%-14s %14.3f %12.3f %14.3f\n", "peak memory", bmf, bmb, mg
        }
    }'
}
summary "" ""
if [ -n "${QUINTARO_BENCH_BUSY_DISK:-}" ]; then
    echo
    summary -busy " with a busy disk (a writer flushing in a loop)"
fi

# The roll's reaction, with a sound server and without (roll.sh).
. "$(dirname "$0")/roll.sh"
roll_rounds

# 2. The game's start-up by roster size, each size alternating with the empty roster.
[ -n "$sizes" ] || exit 0
: >"$work/roster/PlayRec.inf"
echo
echo "Start-up by roster size (PlayRec.inf records; extra = over the empty roster in the same rounds)"
printf "%-10s %6s %14s %12s %14s %12s\n" records rounds "first frame ms" "extra ms" \
    "peak RSS kB" "extra kB"
line() { # records rounds file_with_size file_empty
    awk -v r="$1" -v n="$2" -v ms="$(median "$3" 1)" -v kb="$(median "$3" 2)" \
        -v ems="$(median "$4" 1)" -v ekb="$(median "$4" 2)" -v cap="$cap" 'BEGIN {
        if (ms + 0 >= 1e17) printf "%-10s %6d %14s %12s %14s %12s\n", r, n, "> " cap " s", "-",
            "> " kb, "-"
        else printf "%-10s %6d %14.1f %12.1f %14d %12d\n", r, n, ms, ms - ems, kb, kb - ekb
    }'
}
: >"$work/empty-all.txt"
for size in $sizes; do
    "$bin/quintaro_roster_file" "$size" "$work/roster/PlayRec.inf.$size"
    : >"$work/empty-$size.txt"
    : >"$work/size-$size.txt"
    n=5
    for ((round = 1; round <= n; ++round)); do
        : >"$work/roster/PlayRec.inf"
        game "$work/empty-$size.txt" "$work/roster"
        cp "$work/roster/PlayRec.inf.$size" "$work/roster/PlayRec.inf"
        game "$work/size-$size.txt" "$work/roster"
        # Fewer rounds where a start takes seconds: one at 10^6 records, three below.
        if [ "$round" -eq 1 ] && awk '{ exit !($1 == "-" || $1 > 2000) }' "$work/size-$size.txt"; then
            if [ "$size" -ge 1000000 ]; then n=1; else n=3; fi
        fi
    done
    rm -f "$work/roster/PlayRec.inf.$size"
    cat "$work/empty-$size.txt" >>"$work/empty-all.txt"
    echo "$size $(median "$work/size-$size.txt" 1) $(median "$work/empty-$size.txt" 1)" \
        >>"$work/extra.txt"
done
cnt=$(wc -l <"$work/empty-all.txt")
line 0 "$cnt" "$work/empty-all.txt" "$work/empty-all.txt"
for size in $sizes; do
    line "$size" "$(wc -l <"$work/size-$size.txt")" "$work/size-$size.txt" "$work/empty-$size.txt"
done
awk -v cap="$cap" '{ late[$1] = $2 >= 1e17; extra[$1] = $2 - $3 }
    END {
        if (!(100000 in extra) || !(1000000 in extra)) exit
        if (late[1000000]) {
            printf "extra at 10^6 / extra at 10^5: > %.1f (no frame within %s s; goal 15: missed)\n",
                (cap * 1000) / extra[100000], cap
        } else {
            q = extra[1000000] / extra[100000]
            printf "extra at 10^6 / extra at 10^5: %.1f (linear 10; goal 15: %s)\n", q,
                q <= 15 ? "met" : "missed"
        }
    }' "$work/extra.txt"
