#!/usr/bin/env bash
# Runs a Windows test program under wine: CTest's emulator for the windows preset
# (CMAKE_CROSSCOMPILING_EMULATOR). A Qt Test program's log under wine does not reach a
# pipe, so it writes the log to a file, which is then shown on stdout.
set -uo pipefail
program=$1
shift
case "$(basename "$program")" in
tst_*)
    log=$(mktemp "${TMPDIR:-/tmp}/quintaro-test-log.XXXXXX")
    wine "$program" -o "$log,txt" "$@"
    status=$?
    cat "$log"
    rm -f "$log"
    exit "$status"
    ;;
*)
    exec wine "$program" "$@"
    ;;
esac
