#!/usr/bin/env bash
# The desktop window while a long recording is analysed, tried under a virtual X display with
# real events (not a test: screenshots and timings for a person to look at). A 120,000,000-frame
# recording (60 s at 2 MS/s) and a short one are opened; the long one is read whole (Analysis
# Params, maximum length 130 M) and, while that runs, the short one's tab is clicked again and
# again: the time from each click to the window's title following is printed. Then the long
# one is analysed again with another FFT bandwidth and Esc cancels it. Screenshots go to OUT.
# Usage: tests/bench/busy-window.sh [OUT]   (QUORVANE_BUILD: the build folder, default build)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVANE_BUILD:-$here/build}

if [ "${1:-}" != "--inside" ]; then
  out=$(realpath -m "${1:-$build/busy-window}")
  mkdir -p "$out"
  rm -f "$out"/*.png
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/runtime"
  "$build/cli/quorvane-cli" generate "$scratch/home/long.wav" --sample-rate-khz 2000 --time 60 >/dev/null
  "$build/cli/quorvane-cli" generate "$scratch/home/short.wav" --ppm 12 >/dev/null
  xvfb-run -a -s "-screen 0 1400x900x24" \
    env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=xcb QUORVANE_APP="$build/app/quorvane" QUORVANE_OUT="$out" "$0" --inside
  echo "$out"
  exit 0
fi

cd "$HOME"
out=$QUORVANE_OUT
shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

"$QUORVANE_APP" short.wav long.wav >"$out/console.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name 'Quorvane' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.2
done
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1400 900
sleep 8
xdotool windowfocus --sync "$win"
shot 01-opened

# The tabs: the first (short.wav) and the second (long.wav), as laid out at this size.
tab1_x=60 tab2_x=230 tab_y=73
# Clicks the tab at x and prints how long the window's title took to name `title`.
switch_to() {
  local x=$1 title=$2 start end
  start=$(now_ms)
  xdotool mousemove "$x" "$tab_y" click 1
  for _ in $(seq 2000); do
    [[ "$(xdotool getwindowname "$win")" == "$title - Quorvane" ]] && break
    sleep 0.005
  done
  end=$(now_ms)
  echo "tab click to $title handled after $((end - start)) ms"
}

# long.wav whole: the Analysis Params dialog from the pane's context menu, maximum length 130.
xdotool mousemove 400 300 click 3
sleep 0.5
xdotool key Down Down Return
sleep 1
xdotool key ctrl+a
xdotool type 130
xdotool key Return
shot 02-reading-long 3
for round in 1 2 3 4 5; do
  switch_to $tab1_x short.wav
  sleep 0.5
  switch_to $tab2_x long.wav
  sleep 0.5
done | tee "$out/tab-clicks.txt"
switch_to $tab1_x short.wav >/dev/null
shot 03-short-tab-while-long-works
switch_to $tab2_x long.wav >/dev/null
shot 04-long-tab-while-it-works
# Wait for the whole analysis (a loaded machine is slow).
sleep 90
shot 05-long-analysed

# Again with another FFT bandwidth, cancelled with Esc once it runs.
xdotool mousemove 400 300 click 3
sleep 0.5
xdotool key Down Down Return
sleep 1
xdotool key Tab ctrl+a
xdotool type 200
xdotool key Return
shot 06-analysing-again 4
xdotool windowfocus --sync "$win"
xdotool key Escape
shot 07-cancelled 3
xdotool key alt+F4
sleep 1
xdotool key Return 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.2; done
kill "$pid"
