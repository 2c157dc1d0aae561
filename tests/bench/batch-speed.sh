#!/usr/bin/env bash
# Times quorvane-cli batch against the analyses it runs.
#  1. What a batch adds per recording: COUNT (1000) one-second recordings at 200 kHz in one
#     batch of one worker, against analyze of the same recording run alone (the mean of 20
#     runs); both single-threaded (QUORVANE_THREADS=1), so that only the batch's own work
#     differs: finding the files, a child per recording, the rows written.
#  2. Several large recordings at once: BIG (4) recordings of 30,000,000 frames (2 MS/s
#     stereo) in one batch with the default workers, against the sum of their analyze runs
#     alone (single-threaded, and with every thread) divided by the cores, and the batch's
#     peak memory (all its processes together, sampled every 50 ms) against workers x the
#     largest single analysis + 100 MB.
# Usage: tests/bench/batch-speed.sh [build folder]; COUNT, BIG and REPEAT pass through the
# environment.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
count=${COUNT:-1000}
big=${BIG:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target quorvane-cli >/dev/null
cli=$build/cli/quorvane-cli
cores=$(nproc)
echo "$cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

seconds() { python3 -c "import time; print(time.monotonic())"; }

# --- 1. the batch's own cost per recording --------------------------------------------------
mkdir -p "$work/small"
"$cli" generate "$work/one.wav" --sample-rate-khz 200 --time 1 --ppm 3.7 >/dev/null
for ((i = 0; i < count; ++i)); do cp "$work/one.wav" "$work/small/r$i.wav"; done
start=$(seconds)
for ((i = 0; i < 20; ++i)); do
  QUORVANE_THREADS=1 "$cli" analyze "$work/one.wav" --json "$work/one.json" >/dev/null
done
alone=$(python3 -c "print(($(seconds) - $start) / 20)")
start=$(seconds)
QUORVANE_THREADS=1 "$cli" batch "$work/small" --jobs 1 --table "$work/small-table" >/dev/null || true
batch=$(python3 -c "print($(seconds) - $start)")
python3 -c "print(f'{$count} one-second recordings, one worker: {$batch:.1f} s, {$batch / $count * 1000:.1f} ms each;'
            f' analyze alone {$alone * 1000:.1f} ms; the batch adds {($batch / $count - $alone) * 1000:.1f} ms a recording')"
start=$(seconds)
"$cli" batch "$work/small" --jobs 1 --table "$work/small-table" >/dev/null || true
python3 -c "print(f'  run again, every recording in the table: {$(seconds) - $start:.2f} s')"
# The batch's own work alone: as many files its reader refuses at once (a child, a row each).
for ((i = 0; i < count; ++i)); do echo "not a recording" >"$work/small/r$i.wav"; done
start=$(seconds)
"$cli" batch "$work/small" --jobs 1 --table "$work/refused-table" >/dev/null || true
python3 -c "print(f'  {$count} files refused at once, one worker: {($(seconds) - $start) / $count * 1000:.1f} ms each')"
rm -rf "$work/small"

# --- 2. several large recordings at once ----------------------------------------------------
wav=${TMPDIR:-/tmp}/quorvane-analyze-bench-30000000.wav
if [ ! -f "$wav" ]; then
  "$cli" generate "$wav" --sample-rate-khz 2000 --time 15 --ppm 3.7 --cw1-khz 150 --cw2-khz -310 --cw3-khz 620 >/dev/null
fi
mkdir -p "$work/big"
for ((i = 0; i < big; ++i)); do cp "$wav" "$work/big/r$i.wav"; done
cat "$work"/big/*.wav >/dev/null
# Each figure the least of REPEAT (3) rounds, the runs alone and the batch interleaved so
# that a busy machine weighs on each alike.
least() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
one_rounds=()
all_rounds=()
batch_rounds=()
one_cpu=()
batch_cpu=()
largest=0
peak=0
for ((r = 0; r < ${REPEAT:-3}; ++r)); do
  one_thread=0
  all_threads=0
  for f in "$work"/big/*.wav; do
    /usr/bin/time -o "$work/time" -f "%e %M %U %S" env QUORVANE_THREADS=1 "$cli" analyze "$f" --max-length 400 \
      --json "$work/big.json" >/dev/null
    read -r t kib user sys <"$work/time"
    one_thread=$(python3 -c "print($one_thread + $t)")
    cpu=$(python3 -c "print(${cpu:-0} + $user + $sys)")
    largest=$((kib > largest ? kib : largest))
    /usr/bin/time -o "$work/time" -f "%e %M" "$cli" analyze "$f" --max-length 400 --json "$work/big.json" >/dev/null
    read -r t kib <"$work/time"
    all_threads=$(python3 -c "print($all_threads + $t)")
  done
  one_rounds+=("$one_thread")
  one_cpu+=("$cpu")
  cpu=0
  all_rounds+=("$all_threads")
  # The batch timed alone, then again with its memory summed over its processes every
  # 50 ms (the sampling takes processor time of its own, so it is not timed).
  rm -f "$work"/big-table.*
  start=$(seconds)
  /usr/bin/time -o "$work/batch-time" -f "%U %S" "$cli" batch "$work/big" --max-length 400 \
    --table "$work/big-table" >/dev/null || true
  batch_rounds+=("$(python3 -c "print($(seconds) - $start)")")
  read -r user sys <"$work/batch-time"
  batch_cpu+=("$(python3 -c "print($user + $sys)")")
  rm -f "$work"/big-table.*
  "$cli" batch "$work/big" --max-length 400 --table "$work/big-table" >/dev/null &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    total=0
    for p in $pid $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$p/status" 2>/dev/null || true)
      total=$((total + ${rss:-0}))
    done
    peak=$((total > peak ? total : peak))
    sleep 0.05
  done
  wait "$pid" || true
done
one_thread=$(least "${one_rounds[@]}")
all_threads=$(least "${all_rounds[@]}")
batch=$(least "${batch_rounds[@]}")
python3 -c "print(f'  processor time (user + sys, least of each): batch {$(least "${batch_cpu[@]}"):.1f} s,'
            f' analyze alone single-threaded summed {$(least "${one_cpu[@]}"):.1f} s')"
workers=$((big < cores ? big : cores))
python3 -c "print(f'{$big} recordings of 30,000,000 frames, {$workers} workers: batch {$batch:.1f} s;'
            f' analyze alone summed / {$cores} cores: {$one_thread / $cores:.1f} s single-threaded'
            f' (batch {$batch / ($one_thread / $cores):.2f}x), {$all_threads / $cores:.1f} s with every thread'
            f' (batch {$batch / ($all_threads / $cores):.2f}x)')"
python3 -c "print(f'  peak memory {$peak / 1024:.0f} MiB; largest single analysis {$largest / 1024:.0f} MiB,'
            f' bound {$workers} x that + 100 MB = {($workers * $largest * 1024 + 100e6) / 2**20:.0f} MiB')"
