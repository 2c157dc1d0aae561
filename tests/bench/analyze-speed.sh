#!/usr/bin/env bash
# Times quorvane-cli analyze of a 2 MS/s stereo recording of 30,000,000 frames with three
# carriers, as generated (no centre frequency: the channels are not rotated) and as a copy
# with a 10 MHz centre in its auxi chunk, as real recordings have (the analysis rotates
# copies of the channels), with narrowband suppression (the default notch level) and
# without (--notch 0), beside scipy's Welch spectrum of the same file (called with its
# defaults, and lean: see welch.py), all in one run and interleaved so that a busy machine
# weighs on each alike; each figure is the least of REPEAT runs. Then the time per stage of
# each kind of analysis (QUORVANE_STAGE_TIMES), wall and processor seconds, each the least
# of REPEAT runs, these with the graphs drawn as PNG and SVG as well, and the instruction
# set the cloned loops and the FFT ran with.
# Usage: tests/bench/analyze-speed.sh [build folder] [baseline build folder]
# FRAMES (30000000), REPEAT (3) and QUORVANE_THREADS pass through the environment; ISAS
# lists the QUORVANE_ISA caps to time side by side (e.g. "avx512 avx2 sse2"; by default
# none: the processor's widest set).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
baseline=${2:-}
frames=${FRAMES:-30000000}
repeat=${REPEAT:-3}
read -r -a isas <<<"${ISAS:-any}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav=${TMPDIR:-/tmp}/quorvane-analyze-bench-$frames.wav
centred=${TMPDIR:-/tmp}/quorvane-analyze-bench-$frames-centred.wav
# A build folder is brought up to date; a folder that only holds cli/quorvane-cli is timed as it is.
[ ! -f "$build/CMakeCache.txt" ] || cmake --build "$build" --target quorvane-cli >/dev/null
cli=$build/cli/quorvane-cli
if [ ! -f "$wav" ]; then
  # At 2000 kHz with a 3.7 ppm error and three carriers.
  "$cli" generate "$wav" --sample-rate-khz 2000 --time "$(python3 -c "print($frames / 2000000)")" --ppm 3.7 \
    --cw1-khz 150 --cw2-khz -310 --cw3-khz 620 >/dev/null
fi
[ -f "$centred" ] || python3 "$here/tests/bench/with-centre.py" "$wav" "$centred" 10e6
cat "$wav" "$centred" >/dev/null
echo "recordings: $wav and $centred (10 MHz centre), $frames frames each, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

builds=("$build")
[ -n "$baseline" ] && builds+=("$baseline")
recordings=(plain centred)
declare -A file=([plain]=$wav [centred]=$centred)
# analyze BUILD ISA RECORDING NOTCH ARGS...: the analysis under the cap ISA ("any": none),
# timed into $work/time when TIMED is set.
analyze() {
  local b=$1 isa=$2 rec=$3 notch=$4 cap=(-u QUORVANE_ISA) timer=()
  shift 4
  [ "$isa" = any ] || cap=("QUORVANE_ISA=$isa")
  [ -z "${TIMED:-}" ] || timer=(/usr/bin/time -o "$work/time" -f "%e %M %U %S")
  "${timer[@]}" env "${cap[@]}" "${builds[$b]}/cli/quorvane-cli" analyze "${file[$rec]}" --max-length 400 \
    --notch "$notch" "$@"
}
# run NAME ARGS...: one timed analysis, appending "wall peakKiB processor" to $work/NAME (the
# last line of time's account: a failed run puts a line of its own before it).
run() {
  local name=$1
  shift
  TIMED=1 analyze "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time" | awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' >>"$work/$name"
}
have_scipy=0
/usr/bin/python3 -c "import scipy" 2>/dev/null && have_scipy=1
for ((r = 0; r < repeat; ++r)); do
  for b in "${!builds[@]}"; do
    for isa in "${isas[@]}"; do
      for rec in "${recordings[@]}"; do
        for notch in 6 0; do
          run "b$b-$isa-$rec-notch$notch" "$b" "$isa" "$rec" "$notch" --json "$work/summary.json"
        done
      done
    done
  done
  if [ $have_scipy -eq 1 ]; then
    /usr/bin/python3 "$here/tests/bench/welch.py" "$wav" >>"$work/welch"
  fi
done

least() { sort -n "$work/$1" | head -1 | cut -d' ' -f1; }
least_cpu() { sort -n -k3 "$work/$1" | head -1 | cut -d' ' -f3; }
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
isa_of() { # the instruction set the analysis names under the cap
  analyze "$1" "$2" plain 0 --max-length 1 2>&1 >/dev/null |
    sed -n 's/^instruction set: \(.*\)/cloned loops \1/p; s/^FFT kernels: \(.*\)/FFT kernels \1/p' | paste -sd, - | sed 's/,/, /g'
}
for b in "${!builds[@]}"; do
  echo "${builds[$b]}:"
  for isa in "${isas[@]}"; do
    ran=$(QUORVANE_STAGE_TIMES=1 isa_of "$b" "$isa")
    echo "  QUORVANE_ISA $isa: ${ran:-(not named by this build)}"
    for rec in "${recordings[@]}"; do
      for notch in 6 0; do
        name="b$b-$isa-$rec-notch$notch"
        t=$(least "$name")
        cpu=$(least_cpu "$name")
        kib=$(peak "$name")
        ratio=""
        [ -n "$welch" ] && ratio=$(python3 -c "print(f', {$t / $welch:.2f}x Welch ({$t / $lean:.2f}x lean)')")
        python3 -c "print(f'    $rec --notch $notch: $t s wall$ratio, $cpu s processor,' +
                    f' peak {$kib / 1024:.0f} MiB = {$kib * 1024 / $frames:.1f} bytes per frame')"
      done
    done
  done
done

echo "time per stage (wall s, processor s; each the least of $repeat runs):"
for ((r = 0; r < repeat; ++r)); do
  for b in "${!builds[@]}"; do
    for isa in "${isas[@]}"; do
      for rec in "${recordings[@]}"; do
        for notch in 6 0; do
          QUORVANE_STAGE_TIMES=1 analyze "$b" "$isa" "$rec" "$notch" --json "$work/summary.json" --out "$work/images" \
            2>>"$work/stages-$b-$isa-$rec-$notch" >/dev/null || true
        done
      done
    done
  done
done
for b in "${!builds[@]}"; do
  for rec in "${recordings[@]}"; do
    for notch in 6 0; do
      echo "  ${builds[$b]}, $rec --notch $notch; columns: QUORVANE_ISA ${isas[*]}"
      for isa in "${isas[@]}"; do
        sed -n 's/^stage: \(.*\) \+\([0-9.]*\) s wall \+\([0-9.]*\) s cpu$/\1|\2|\3/p' \
          "$work/stages-$b-$isa-$rec-$notch" |
          awk -F'|' '{ sub(/ +$/, "", $1)
                       if (!($1 in wall)) { order[++n] = $1; wall[$1] = $2; cpu[$1] = $3 }
                       if ($2 < wall[$1]) wall[$1] = $2
                       if ($3 < cpu[$1]) cpu[$1] = $3 }
                     END { for (i = 1; i <= n; ++i) printf "%s|%.3f %.3f\n", order[i], wall[order[i]], cpu[order[i]] }' \
            >"$work/table-$isa"
      done
      # The stages in the order of the first cap's runs, one column pair per cap.
      first=${isas[0]}
      cut -d'|' -f1 "$work/table-$first" | while IFS= read -r stage; do
        line=$(printf "    %-30s" "$stage")
        for isa in "${isas[@]}"; do
          figures=$(grep -F "$stage|" "$work/table-$isa" | head -1 | cut -d'|' -f2)
          line+=$(printf "  %15s" "${figures:-- -}")
        done
        echo "$line"
      done
    done
  done
done
