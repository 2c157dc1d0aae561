#!/usr/bin/env bash
# Times quorvane-cli analyze of a 2 MS/s stereo recording of 30,000,000 frames, with
# narrowband suppression (the default notch level) and without (--notch 0), printing wall
# time and peak memory. Usage: tests/bench/analyze-speed.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
frames=${FRAMES:-30000000}
wav=${TMPDIR:-/tmp}/quorvane-analyze-bench.wav
cmake --build "$build" --target quorvane-cli >/dev/null
cli=$build/cli/quorvane-cli
if [ ! -f "$wav" ]; then
  # 15 s at 2000 kHz with a 3.7 ppm error and three carriers.
  "$cli" generate "$wav" --sample-rate-khz 2000 --time "$(python3 -c "print($frames / 2000000)")" --ppm 3.7 \
    --cw1-khz 150 --cw2-khz -310 --cw3-khz 620 >/dev/null
fi
cat "$wav" >/dev/null
echo "recording: $wav ($frames frames, $(stat -c %s "$wav") bytes)"
for notch in 6 0; do
  echo "analyze --max-length 400 --notch $notch:"
  /usr/bin/time -f "  %e s wall, %U s user, %M KiB peak = %M" "$cli" analyze "$wav" --max-length 400 --notch "$notch" \
    --json /tmp/quorvane-analyze-bench.json >/dev/null 2>/tmp/quorvane-analyze-bench.time || true
  peak=$(sed -n 's/.*peak = \([0-9]*\)/\1/p' /tmp/quorvane-analyze-bench.time)
  sed 's/ = [0-9]*$//' /tmp/quorvane-analyze-bench.time
  python3 -c "print(f'  {$peak * 1024 / $frames:.1f} bytes of peak memory per frame')"
done
