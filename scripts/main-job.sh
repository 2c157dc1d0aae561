#!/usr/bin/env bash
# The main job: builds if needed, generates the built-in synthetic recording (the
# "Simulation Parameters" defaults), analyses it and writes its report: every graph as PNG
# and SVG, the JSON summary and the console account.
# Usage: scripts/main-job.sh [report folder, default ./report] [generator options ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
report=${1:-$here/report}
shift || true

"$here/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target quorvane-cli >/dev/null
cli=$build/cli/quorvane-cli

mkdir -p "$report"
"$cli" generate "$report/synthetic.wav" "$@" >"$report/generate.log"
"$cli" analyze "$report/synthetic.wav" --out "$report" --json "$report/summary.json" >"$report/console.log"

python3 - "$report" <<'PY'
import json, sys
folder = sys.argv[1]
summary = json.load(open(folder + "/summary.json"))
a = summary["analysis"]
def show(value, unit, digits=2):
    return "not measurable" if value is None else f"{value:.{digits}f}{unit}"
print(f"Report written to {folder}: {len(summary['graphs'])} graphs (slot-N.png, slot-N.svg), "
      f"summary.json, console.log")
limit = a.get("xdsl_share_detection_limit_percent")
if a.get("xdsl_share_not_measurable") or a["xdsl_share_percent"] is None:
    why = a.get("xdsl_share_not_measurable")
    found = "xDSL share: not measurable" + (f" ({why})" if why else "")
elif not a.get("xdsl_detected", True):
    found = "no xDSL found"
    if limit is not None and limit < 100:
        found += f" (a share above about {limit:.2g} % would have been found)"
else:
    share = show(a['xdsl_share_percent'], ' %')
    if a['xdsl_share_percent'] is not None and a.get("xdsl_share_uncertainty_percent") is not None:
        share = f"{a['xdsl_share_percent']:.2f} +- {a['xdsl_share_uncertainty_percent']:.2f} %"
    found = f"xDSL share of the power: {share}, xDSL to other: {show(a['xdsl_db'], ' dB')}"
headline = a.get("rate_error_ppm")
if headline is None:
    rate = "not measurable"
else:
    rate = f"{headline:+.3f} ppm"
    uncertainty = a.get("rate_error_uncertainty_ppm")
    if uncertainty is not None:
        rate += " +- < 0.001 ppm" if uncertainty < 0.0005 else f" +- {uncertainty:.3f} ppm"
    rate += f" ({a['rate_error_source']}): {a['rate_error_meaning']}"
print(f"{found}, sample-rate error: {rate}")
PY
