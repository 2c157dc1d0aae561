#!/usr/bin/env bash
# Tries the desktop program as a new user would, under a virtual X display (1280 x 800 unless
# QUORVANE_SCREEN says otherwise, no window manager), and saves a screenshot of every step into OUT (default: desktop-tryout in
# the build folder):
# a 16-bit I/Q recording made by quorvane-cli opened from the command line, a simulated
# recording from File > New beside it, a wheel zoom, a drag and a click on the graphs, the
# view dialog from a pane's context menu, a pane printed to PDF (and that page as PNG), a
# new window look, and the same look after a restart; then a refused file named on the
# command line, and Ctrl+S on a recording longer than the maximum length (the question is
# cancelled and the file must be unchanged). Then three recordings named on the command line:
# Ctrl+Tab, the values under the pointer in the status bar on the spectrum and the sweep, a
# drag caught while it moves, zoom with the keys and Home back to the whole band, the
# "Mouse and keys" help (F1), a recording dragged from another window and dropped on the
# program, and a comparison of two recordings picked from those open. Last, a raw I/Q file
# whose name does not give its rate (the question it raises) and its analysis exported as
# SigMF metadata. The main window fills the screen; the Results pane is in every screenshot.
# Usage: scripts/try-desktop.sh [OUT]
# Environment: QUORVANE_BUILD (build folder, default build), QUORVANE_SCREEN (the virtual
# screen, default 1280x800), QUORVANE_WAIT (seconds to let a
# recording be read and painted, default 6).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD:-$here/build}
export QUORVANE_WAIT=${QUORVANE_WAIT:-6}

if [ "${1:-}" != "--inside" ]; then
  out=$(realpath -m "${1:-$build/desktop-tryout}")
  "$here/scripts/setup.sh"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target quorvane quorvane-cli quorvane-drop-source >/dev/null
  mkdir -p "$out"
  rm -f "$out"/*.png "$out"/*.pdf
  # A private home, settings and runtime folder: a first start, and nothing left behind.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" && mkdir -m 700 "$scratch/runtime"
  "$build/cli/quorvane-cli" generate "$scratch/home/iq.wav" --ppm 12 --vdsl-db 6 --cw-db 10 --cw1-khz 300 \
    --cw2-khz -450 >"$out/generate.txt"
  # Longer than the 3 M samples read by default.
  "$build/cli/quorvane-cli" generate "$scratch/home/long.wav" --time 2 >>"$out/generate.txt"
  echo "a text file, not a recording" >"$scratch/home/notes.txt"
  "$build/cli/quorvane-cli" generate "$scratch/home/quiet.wav" --vdsl-db -6 --ppm -4 >>"$out/generate.txt"
  "$build/cli/quorvane-cli" generate "$scratch/home/dropped.wav" --cw-db 20 --cw1-khz 150 >>"$out/generate.txt"
  xvfb-run -a -s "-screen 0 ${QUORVANE_SCREEN:-1280x800}x24" \
    env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=xcb QUORVANE_APP="$build/app/quorvane" QUORVANE_OUT="$out" \
    QUORVANE_DROP_SOURCE="$build/tests/app/quorvane-drop-source" \
    "$0" --inside
  echo "$out"
  exit 0
fi

# From here on: inside the virtual display, in the private home.
cd "$HOME"
app=$QUORVANE_APP
out=$QUORVANE_OUT
pid=

shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; }

start() {
  "$app" "$@" >>"$out/console.txt" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    win=$(xdotool search --onlyvisible --name 'Quorvane' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "${win:-}" ] || { echo "the main window did not show" >&2; exit 1; }
  # The whole screen, as a user would maximise it (there is no window manager to ask).
  xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" $(xdotool getdisplaygeometry)
  sleep "$QUORVANE_WAIT"
  focus_main
}

# Without a window manager nobody gives the main window the keyboard, neither at the start
# nor when a dialog closes; dialogs take it themselves.
focus_main() { xdotool windowfocus --sync "$win"; }

keys() { for k in "$@"; do xdotool key "$k"; sleep 0.4; done; }

# Waits for a window of that title to show.
await() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "no window \"$1\" showed" >&2
}

stop() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  echo "quorvane did not end" >&2
  kill "$pid"
}

# Places on the 1280 x 800 screen of a first start, with the Results pane on the right: the
# recording's window has five graphs, the spectrum top left and the PPM sweep below it.
spectrum_x=250 spectrum_y=190
sweep_x=300 sweep_y=380

start iq.wav
shot 01-recording
# File > New with a recording open asks about comparing first; Cancel goes on to the
# simulation, whose rate error is set to -7 ppm.
keys ctrl+n
shot 02-compare-question
keys Escape
await "Simulation Parameters"
shot 03-simulation-dialog
keys Tab Tab Tab ctrl+a
xdotool type -- -7
keys Return
shot 04-simulated-recording "$QUORVANE_WAIT"
focus_main

# Back to the recording's tab: zoom in one notch, drag the spectrum to the right, pick a rate error.
xdotool mousemove 35 73 click 1
shot 05-recording-tab
xdotool mousemove $spectrum_x $spectrum_y click 4
shot 06-after-wheel 2
xdotool mousemove $spectrum_x $spectrum_y mousedown 1 mousemove $((spectrum_x + 60)) $spectrum_y \
  mousemove $((spectrum_x + 120)) $spectrum_y mouseup 1
shot 07-after-drag 2
xdotool mousemove $sweep_x $sweep_y click 1
shot 08-after-sweep-click 3

# The pane's context menu: View Params.
xdotool mousemove 700 380 click 3
shot 09-context-menu
keys Down Return
await "View Parameters"
shot 10-view-dialog
keys Escape
focus_main

# Print the sweep pane (the one last clicked) to the PDF file the dialog offers.
keys ctrl+p
await Print
shot 11-print-dialog
keys Return
sleep 2
focus_main
pdf=$(find . -maxdepth 1 -name '*.pdf' | head -1)
if [ -n "$pdf" ]; then
  cp "$pdf" "$out/printed.pdf"
  pdftoppm -png -r 60 -singlefile "$pdf" "$out/12-printed-page"
else
  echo "no PDF was printed" >&2
fi

# View > Application Look > Office 2007 > Blue Style, then File > Exit without saving the
# simulated recording, and a second start that must come back in the same look.
keys alt+v a 7 b
shot 13-blue-look
keys alt+f x
shot 14-save-question
keys alt+n
stop
start
keys alt+v a 7
shot 15-look-after-restart
keys Escape Escape Escape alt+f x
stop

# A refused file named on the command line: the message says why, and the program ends.
start notes.txt
shot 16-refused-file
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Quorvane$' | tail -1)"
keys Return
stop

# Ctrl+S on a recording cut to the maximum length asks first; Cancel keeps the file.
before=$(sha256sum long.wav)
start long.wav
shot 17-truncated-recording
keys ctrl+s
shot 18-save-question
keys Escape
focus_main
[ "$(sha256sum long.wav)" = "$before" ] || echo "long.wav changed" >&2
keys alt+f x
stop

# Three recordings named on the command line open in three tabs; Ctrl+Tab goes round them.
start iq.wav quiet.wav long.wav
# Without a window manager the restored position lies a title bar lower at each start, which
# would put the status bar off the screen.
xdotool windowmove --sync "$win" 0 0
shot 19-three-recordings
keys ctrl+Tab
shot 20-ctrl-tab
# The values under the pointer in the status bar: on the spectrum, then on the sweep.
xdotool mousemove $spectrum_x $spectrum_y
shot 21-readout-spectrum 0.3
xdotool mousemove $sweep_x $sweep_y
shot 22-readout-sweep 0.3
# A drag caught while the button is still held: the spectrum already follows.
xdotool mousemove $spectrum_x $spectrum_y mousedown 1 mousemove $((spectrum_x + 40)) $spectrum_y \
  mousemove $((spectrum_x + 90)) $((spectrum_y + 5))
shot 23-drag-in-progress
xdotool mouseup 1
# The pressed pane has the keyboard: two steps narrower with +, one to the right, then Home
# for the whole band.
keys plus plus Right
shot 24-keys-zoomed-in 2
keys Home
shot 25-home-whole-band 2
keys F1
await "Mouse and keys"
shot 26-mouse-and-keys
keys Escape
focus_main
# A recording dragged from another window and dropped on the program (XDND between two
# programs; the drop event itself is also tested in tests/app/FilesTest.cpp).
"$QUORVANE_DROP_SOURCE" 20 690 dropped.wav &
source_pid=$!
sleep 2
xdotool mousemove 80 715 mousedown 1 sleep 0.3 mousemove 200 600 sleep 0.3 mousemove 600 400 sleep 0.3 \
  mousemove 620 410 sleep 0.3 mouseup 1
shot 27-after-drop "$QUORVANE_WAIT"
# The dropped recording's tab, when it opened, is the active one and names the main window.
xdotool search --onlyvisible --name '^dropped.wav - Quorvane$' >/dev/null 2>&1 ||
  echo "the drop did not open dropped.wav" >&2
kill "$source_pid" 2>/dev/null || true
focus_main
# File > New with three or four recordings open: the comparison asks which two; the first
# becomes the third one read (long.wav), the second stays quiet.wav.
keys ctrl+n
await "Compare Spectra"
keys Down Down
shot 28-compare-which-two
keys Return
shot 29-comparison 3
focus_main
xdotool mousemove $spectrum_x $spectrum_y
shot 30-comparison-readout 0.3
keys alt+f x
stop

# A raw I/Q file whose name says nothing of its rate: the program asks, starting from the
# sample type the extension gives, and Return takes 2000 kS/s. File > Export > SigMF
# Metadata then writes capture.sigmf-meta beside it.
head -c 8000000 /dev/urandom >capture.cs16
start capture.cs16
await "Raw I/Q Recording"
shot 31-raw-question
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Raw I/Q Recording$' | tail -1)"
keys Return
shot 32-raw-recording 4
focus_main
keys alt+f e s
shot 33-sigmf-written
[ -f capture.sigmf-meta ] || echo "File > Export > SigMF Metadata wrote nothing" >&2
keys alt+f x
stop
