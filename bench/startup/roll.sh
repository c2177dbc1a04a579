# Quintaro - a dice game. MIT licence, see LICENSE.
#
# The roll's reaction, read by startup.sh after its first table, on its X server and
# session bus: roll_rounds prints a table of the time from a click on the Roll button
# until the five dice are on the screen, at the first roll of a game and at a roll after
# a pause (QUINTARO_BENCH_ROLL_PAUSE_MS, default 3000), with a private sound server (a
# PulseAudio null sink) and with none, for the game, the baseline build when there is
# one, and the floor: a window with the game's Roll button and dice that plays no sound.
# QUINTARO_BENCH_ROLL_ROUNDS rounds (default 11; 0 skips the table), each program once a
# round in a rotating order. A game is set up by clicks on File, New Game, the one
# player of the roster and Done. Needs xdotool and pulseaudio; the table is skipped
# without them, or without the probe (libxcb-xtest).

# roll_one FILE PROGRAM FOLDER TITLE: appends "first_ms pause_ms" of one run.
roll_one() {
    local file=$1 program=$2 folder=$3 title=$4 pid window dialog place
    (cd "$folder" && exec "$program") >>"$work/roll.log" 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
    if [ "$title" = Quintaro ]; then
        # File, New Game; in the Players dialog the first name, then Done.
        xdotool mousemove --window "$window" 18 7 click 1
        xdotool mousemove --window "$window" 63 28 click 1
        dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Players$' | head -n1)
        xdotool mousemove --window "$dialog" 46 81 click 1
        xdotool mousemove --window "$dialog" 88 351 click 1
        while xdotool search --onlyvisible --name '^Players$' >/dev/null 2>&1; do sleep 0.05; done
    fi
    sleep 0.5 # the window settles after its first frame or the dialog
    "$bin/quintaro_roll_probe" "$title" "$pause_ms" >>"$file" 2>>"$work/roll.log" ||
        echo "- -" >>"$file"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

roll_rounds() {
    local rounds=${QUINTARO_BENCH_ROLL_ROUNDS:-11}
    pause_ms=${QUINTARO_BENCH_ROLL_PAUSE_MS:-3000}
    [ "$rounds" -gt 0 ] || return 0
    for tool in xdotool pulseaudio; do
        if ! command -v "$tool" >/dev/null; then
            echo "roll reaction skipped: $tool is not installed"
            return 0
        fi
    done
    if [ ! -x "$bin/quintaro_roll_probe" ] || [ ! -x "$bin/quintaro_roll_floor" ]; then
        echo "roll reaction skipped: no roll probe (libxcb-xtest) in $bin"
        return 0
    fi
    mkdir -p "$work/roll-game" "$work/roll-base" "$work/roll-floor"
    cp "$work/game/"* "$work/roll-game/"
    cp "$work/game/"* "$work/roll-floor/"
    "$bin/quintaro_roster_file" 1 "$work/roll-game/PlayRec.inf"
    if [ -n "$base_bin" ]; then
        cp "$work/base/"* "$work/roll-base/"
        "$bin/quintaro_roster_file" 1 "$work/roll-base/PlayRec.inf"
    fi
    # The sound server, private to the benchmark, in its runtime folder.
    HOME="$work/runtime" pulseaudio -D -n --exit-idle-time=-1 --realtime=no \
        --high-priority=no --use-pid-file=yes \
        --load="module-null-sink sink_name=bench" \
        --load="module-native-protocol-unix auth-anonymous=1" 2>>"$work/roll.log"
    local programs=(game floor) p s i round
    [ -z "$base_bin" ] || programs+=(base)
    for s in server none; do
        if [ "$s" = server ]; then
            export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
        else
            export PULSE_SERVER="unix:$work/no-server"
        fi
        for round in $(seq 0 "$rounds"); do
            for ((i = 0; i < ${#programs[@]}; ++i)); do
                p=${programs[$(((round + i) % ${#programs[@]}))]}
                # Round 0 is a warm-up, not counted.
                local out="$work/roll-$s-$p.txt"
                [ "$round" -gt 0 ] || out="$work/roll-warm.txt"
                case $p in
                game) roll_one "$out" "$game_bin/quintaro" "$work/roll-game" Quintaro ;;
                base) roll_one "$out" "$base_bin/quintaro" "$work/roll-base" Quintaro ;;
                floor) roll_one "$out" "$bin/quintaro_roll_floor" "$work/roll-floor" "Roll floor" ;;
                esac
            done
        done
    done
    unset PULSE_SERVER
    HOME="$work/runtime" pulseaudio --kill 2>/dev/null || true

    echo
    echo "Roll reaction: a click on Roll until the five dice are on the screen, ms (medians of" \
        "$rounds rounds; pause ${pause_ms} ms)"
    printf "%-14s %-8s %12s %12s %12s %12s\n" "sound server" program "first roll" \
        "after pause" "first/floor" "pause/floor"
    for s in server none; do
        for p in "${programs[@]}"; do
            printf "%-14s %-8s %12.2f %12.2f %12.2f %12.2f\n" \
                "$([ "$s" = server ] && echo yes || echo no)" \
                "$p" "$(median "$work/roll-$s-$p.txt" 1)" "$(median "$work/roll-$s-$p.txt" 2)" \
                "$(ratio_median "$work/roll-$s-$p.txt" "$work/roll-$s-floor.txt" 1)" \
                "$(ratio_median "$work/roll-$s-$p.txt" "$work/roll-$s-floor.txt" 2)"
        done
    done
}
