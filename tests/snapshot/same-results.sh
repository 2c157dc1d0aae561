#!/usr/bin/env bash
# Writes every result a build gives for a fixed set of recordings, options and clicks into
# OUTDIR, so that two builds can be compared with diff -r: the console account, the JSON
# summary and every graph as PNG and SVG, from quorvane-cli and after clicks on the graphs.
#   tests/snapshot/same-results.sh BUILD OUTDIR
#   diff -r OUTDIR-before OUTDIR-after && echo same
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
wild=$(realpath -m "$here/../shared/testdata/wild")
cli="$build/cli/quorvane-cli"
snap="$build/tests/snapshot/quorvane-snapshot"
# Paths are relative to OUTDIR, so that the results of builds in different folders compare.
cd "$out"
rec=recordings
mkdir -p "$rec"
export QUORVANE_THREADS=${QUORVANE_THREADS:-}

# Recordings: the defaults, a weak one off the tone grid with carriers, 1.92 MS/s, a raw
# I/Q file with a centre (rotation not 0), and recordings from other programs.
"$cli" generate "$rec/default.wav" >/dev/null
"$cli" generate "$rec/weak.wav" --ppm 7.5 --vdsl-db -10 --time 1.2 --cw-db 10 --cw-random 3 >/dev/null
"$cli" generate "$rec/slow.wav" --sample-rate-khz 1920 --ppm -12 --vdsl-db -5 --time 1.5 >/dev/null
tail -c +45 "$rec/weak.wav" > "$rec/weak.cs16"

run() { # name, then the command
    local name=$1
    shift
    mkdir -p "$name"
    "$@" > "$name/stdout.txt" 2> "$name/stderr.txt" || echo "exit $?" >> "$name/stdout.txt"
}

for f in default weak slow; do
    for notch in 6 0; do
        run "cli-$f-notch$notch" "$cli" analyze "$rec/$f.wav" --notch $notch --out "cli-$f-notch$notch/report" \
            --json "cli-$f-notch$notch/summary.json"
    done
    run "cli-$f-refined" "$cli" analyze "$rec/$f.wav" --use-refined-ppm --show-fft-of-fft --show-iq-rotate \
        --out "cli-$f-refined/report" --json "cli-$f-refined/summary.json"
done
run cli-weak-views "$cli" analyze "$rec/weak.wav" --reciprocal --multi-line --reveal-masked --show-calibration \
    --width 2000 --centre 0.5 --averaging 3000 --out "cli-weak-views/report" --json "cli-weak-views/summary.json"
run cli-cs16 "$cli" analyze "$rec/weak.cs16" --rate 2001000 --iq-centre 7103000 --use-refined-ppm \
    --out "cli-cs16/report" --json "cli-cs16/summary.json"
run cli-compare "$cli" compare "$rec/weak.wav" "$rec/default.wav" --out "cli-compare/report" \
    --json "cli-compare/summary.json"
run cli-read "$cli" read "$rec/slow.wav"
if [ -d "$wild" ]; then
    for f in rtl_433/g001_433.92M_250k.cu8 derived/gqrx_20160401_215335_433920000_1000000_fc.raw \
             sigmf/sigmf_logo.sigmf-meta iqengine/0x0.sigmf-meta ft8_lib/websdr_test14.wav urh/demodulated.wav; do
        name=wild-$(basename "$f" | tr '.' '_')
        run "$name" "$cli" analyze "$wild/$f" --rate 250000 --out "$name/report" --json "$name/summary.json"
    done
fi

# Clicks: on the sweep (a rate of its own), the fold (window shift), the I/Q-rotate graph and
# the spectrum, with and without suppression and the refined rate.
for notch in 6 0; do
    run "snap-weak-notch$notch" "$snap" "snap-weak-notch$notch/report" "$rec/weak.wav" --notch $notch --iq-rotate \
        click:sweep:3.5:0 click:ce:40:0 click:iq:30:0 click:spectrum:100:0 click:sweep:-2:0
done
run snap-weak-refined "$snap" "snap-weak-refined/report" "$rec/weak.wav" --refined --iq-rotate --fft-of-fft \
    click:ce:-25:0 click:sweep:7.25:0 click:iq:-45:0
run snap-cs16-refined "$snap" "snap-cs16-refined/report" "$rec/weak.cs16" --rate 2001000 --iq-centre 7103000 \
    --refined --iq-rotate --multi-line click:sweep:1:0 click:iq:10:0 click:ce:90:0
run snap-slow "$snap" "snap-slow/report" "$rec/slow.wav" --notch 0 click:sweep:-10:0 click:ce:5:0
rm -rf "$rec"
echo "results of $build in $out"
