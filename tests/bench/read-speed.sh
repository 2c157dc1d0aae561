#!/usr/bin/env bash
# Times quorvane-cli read of a 120,000,000-frame stereo 16-bit recording from the page
# cache against cat of the same file. Usage: tests/bench/read-speed.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
frames=${FRAMES:-120000000}
wav=${TMPDIR:-/tmp}/quorvane-read-bench.wav
cmake --build "$build" --target quorvane-cli >/dev/null
[ -f "$wav" ] || python3 "$here/tests/bench/make-wav.py" "$wav" "$frames"
cat "$wav" >/dev/null # into the page cache
echo "file: $wav ($(stat -c %s "$wav") bytes)"
echo "cat:"
/usr/bin/time -f "  %e s wall, %M KiB peak" cat "$wav" >/dev/null
echo "quorvane-cli read --max-length 400:"
/usr/bin/time -f "  %e s wall, %M KiB peak" "$build/cli/quorvane-cli" read "$wav" --max-length 400 >/dev/null
