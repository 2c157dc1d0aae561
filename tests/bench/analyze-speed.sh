#!/usr/bin/env bash
# Times quorvane-cli analyze of a 2 MS/s stereo recording of 30,000,000 frames, with
# narrowband suppression (the default notch level) and without (--notch 0), beside scipy's
# Welch spectrum of the same file (called with its defaults, and lean: see welch.py), all in one run and interleaved so that a busy machine
# weighs on each alike; each figure is the least of REPEAT runs. Then the time per stage of
# each kind of analysis (QUORVANE_STAGE_TIMES), wall and processor seconds, each the least
# of REPEAT runs, these with the graphs drawn as PNG and SVG as well.
# Usage: tests/bench/analyze-speed.sh [build folder] [baseline build folder]
# FRAMES (30000000), REPEAT (3) and QUORVANE_THREADS pass through the environment.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
baseline=${2:-}
frames=${FRAMES:-30000000}
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav=${TMPDIR:-/tmp}/quorvane-analyze-bench-$frames.wav
cmake --build "$build" --target quorvane-cli >/dev/null
cli=$build/cli/quorvane-cli
if [ ! -f "$wav" ]; then
  # At 2000 kHz with a 3.7 ppm error and three carriers.
  "$cli" generate "$wav" --sample-rate-khz 2000 --time "$(python3 -c "print($frames / 2000000)")" --ppm 3.7 \
    --cw1-khz 150 --cw2-khz -310 --cw3-khz 620 >/dev/null
fi
cat "$wav" >/dev/null
echo "recording: $wav ($frames frames, $(stat -c %s "$wav") bytes), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

builds=("$build")
[ -n "$baseline" ] && builds+=("$baseline")
# run NAME COMMAND...: one timed run, appending "wall peakKiB" to $work/NAME.
run() {
  local name=$1
  shift
  /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1 || true
  cat "$work/time" >>"$work/$name"
}
have_scipy=0
/usr/bin/python3 -c "import scipy" 2>/dev/null && have_scipy=1
for ((r = 0; r < repeat; ++r)); do
  for b in "${!builds[@]}"; do
    for notch in 6 0; do
      run "b$b-notch$notch" "${builds[$b]}/cli/quorvane-cli" analyze "$wav" --max-length 400 --notch "$notch" \
        --json "$work/summary.json"
    done
  done
  if [ $have_scipy -eq 1 ]; then
    /usr/bin/python3 "$here/tests/bench/welch.py" "$wav" >>"$work/welch"
  fi
done

least() { sort -n "$work/$1" | head -1 | cut -d' ' -f1; }
peak() { sort -n -k2 "$work/$1" | tail -1 | cut -d' ' -f2; }
welch=""
lean=""
if [ $have_scipy -eq 1 ]; then
  welch=$(sed -n 's/.*, welch \([0-9.]*\) s.*/\1/p' "$work/welch" | sort -n | head -1)
  lean=$(sed -n 's/.*lean welch \([0-9.]*\) s.*/\1/p' "$work/welch" | sort -n | head -1)
  echo "scipy.signal.welch alone, least of $repeat: $welch s as called with its defaults on complex doubles" \
    "(nperseg 8192), $lean s lean (single precision, no detrending)"
else
  echo "scipy not installed (scripts/setup.sh installs it): no yardstick"
fi
for b in "${!builds[@]}"; do
  echo "${builds[$b]}:"
  for notch in 6 0; do
    t=$(least "b$b-notch$notch")
    kib=$(peak "b$b-notch$notch")
    ratio=""
    [ -n "$welch" ] && ratio=$(python3 -c "print(f', {$t / $welch:.2f}x Welch ({$t / $lean:.2f}x lean)')")
    python3 -c "print(f'  analyze --notch $notch: $t s wall$ratio, peak {$kib / 1024:.0f} MiB = {$kib * 1024 / $frames:.1f} bytes per frame')"
  done
done

echo "time per stage (wall s, processor s; each the least of $repeat runs):"
for ((r = 0; r < repeat; ++r)); do
  for b in "${!builds[@]}"; do
    for notch in 6 0; do
      QUORVANE_STAGE_TIMES=1 "${builds[$b]}/cli/quorvane-cli" analyze "$wav" --max-length 400 --notch "$notch" \
        --json "$work/summary.json" --out "$work/images" 2>>"$work/stages-$b-$notch" >/dev/null || true
    done
  done
done
for b in "${!builds[@]}"; do
  echo "  ${builds[$b]}:"
  for notch in 6 0; do
    echo "    --notch $notch"
    sed -n 's/^stage: \(.*\) \+\([0-9.]*\) s wall \+\([0-9.]*\) s cpu$/\1|\2|\3/p' "$work/stages-$b-$notch" |
      awk -F'|' '{ sub(/ +$/, "", $1)
                   if (!($1 in wall)) { order[++n] = $1; wall[$1] = $2; cpu[$1] = $3 }
                   if ($2 < wall[$1]) wall[$1] = $2
                   if ($3 < cpu[$1]) cpu[$1] = $3 }
                 END { for (i = 1; i <= n; ++i) printf "      %-30s %7.3f %7.3f\n", order[i], wall[order[i]], cpu[order[i]] }'
  done
done
