#!/usr/bin/env bash
# The overview of a 120,000,000-frame stereo 16-bit recording (FRAMES to change it) against
# reading it once, each in a process of its own so that each peak memory is its own.
# Usage: tests/bench/overview-speed.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
frames=${FRAMES:-120000000}
wav=${TMPDIR:-/tmp}/quorvane-overview-bench-$frames.wav
cmake --build "$build" --target quorvane-bench >/dev/null
[ -f "$wav" ] || python3 "$here/tests/bench/make-wav.py" "$wav" "$frames"
cat "$wav" >/dev/null # into the page cache
echo "file: $wav ($(stat -c %s "$wav") bytes)"
for bench in BM_ReadOnceInBlocks BM_OverviewOfTheWholeFile; do
    QUORVANE_OVERVIEW_FILE=$wav "$build/tests/bench/quorvane-bench" --benchmark_filter="^$bench\$"
done
