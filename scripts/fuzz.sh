#!/usr/bin/env bash
# Runs the roster fuzz target for a bounded time.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS
#
# BUILD_DIR is the fuzz preset's build folder (build/fuzz); the target is
# BUILD_DIR/bin/roster_fuzz. It starts from the seed corpus tests/store/fuzz/corpus
# (never written to: new inputs go to a scratch folder) and stops after SECONDS. Exits
# non-zero when the fuzzer finds a crash, a sanitizer report or a leak; the input that
# did it is kept in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -d "$1" ]; then
    echo "fuzz.sh: no build folder $1; configure and build the fuzz preset first" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
case "$seconds" in
'' | *[!0-9]* | 0)
    echo "fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
    exit 2
    ;;
esac
fuzzer="$build/bin/roster_fuzz"
seeds="$root/tests/store/fuzz/corpus"

if [ ! -x "$fuzzer" ]; then
    echo "fuzz.sh: $fuzzer not found; build the fuzz preset first" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$build/fuzz-artifacts"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TMPDIR="$work"

echo "fuzz.sh: running $fuzzer for ${seconds}s on $seeds"
status=0
(cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
    "$work/corpus" "$seeds") || status=$?

if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: the fuzzer failed (exit $status); the input is kept in $build/fuzz-artifacts/" >&2
    exit "$status"
fi
echo "fuzz.sh: no crash in ${seconds}s"
