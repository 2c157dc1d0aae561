#!/usr/bin/env bash
# Starts the desktop program on a recording under a virtual X display (1280 x 800, no window
# manager) and saves a screenshot of the whole screen.
# Usage: scripts/screenshot.sh RECORDING.wav [OUT.png]
# Environment: QUORVANE_BUILD (build folder, default build), QUORVANE_WAIT (seconds to let
# the recording be read and painted, default 6).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD:-$here/build}
wait_seconds=${QUORVANE_WAIT:-6}
if [ $# -lt 1 ]; then
  echo "usage: $0 RECORDING.wav [OUT.png]" >&2
  exit 1
fi
recording=$(realpath "$1")
out=$(realpath -m "${2:-screenshot.png}")

"$here/scripts/setup.sh"
if [ ! -x "$build/app/quorvane" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target quorvane >/dev/null

# A private settings and runtime folder: the picture shows a first start, whatever the
# user's own settings say, and nothing is left behind.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" "$2" >"$5/console.txt" 2>&1 &
  pid=$!
  sleep "$3"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "quorvane ended before the screenshot; its output:" >&2
    tail -n 20 "$5/console.txt" >&2
    exit 1
  fi
  import -window root "$4"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' screenshot "$build/app/quorvane" "$recording" "$wait_seconds" "$out" "$scratch"
echo "$out"
