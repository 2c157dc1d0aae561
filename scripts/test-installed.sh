#!/usr/bin/env bash
# Tests Quorvane as a user gets it: builds the Debian package from a build folder that is
# already built (scripts/test.sh's), installs it with apt-get, runs both programs from
# /usr/bin (an analysis with quorvane-cli; the desktop program under a virtual X display,
# opened on a recording and by xdg-open on its SigMF metadata, with a screenshot that must not
# be blank), checks the MIME types and their handler, then removes the package and checks that
# everything it installed is gone. Refuses to run when quorvane is already installed, so that
# the machine is left as it was found.
# Usage: scripts/test-installed.sh [build folder]
# Environment: QUORVANE_INSTALLED_SHOT, a file to keep the desktop program's screenshot in.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

fail() { echo "test-installed: $*" >&2; exit 1; }

if dpkg -s quorvane >/dev/null 2>&1; then
  fail "quorvane is installed already; remove it first (apt-get remove quorvane)"
fi

scratch=$(mktemp -d)
installed=
cleanup() {
  [ -z "$installed" ] || $sudo apt-get purge -y quorvane >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

deb=$("$here/scripts/package.sh" "$build" "$scratch" | tail -1)

# What of the package this machine has before: folders such as /usr/share/icons, which other
# packages own too and which stay on removal. Everything else dpkg lists must go again.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' >"$scratch/contents"
while read -r path; do
  [ ! -e "$path" ] || echo "$path"
done <"$scratch/contents" >"$scratch/there-before"

installed=yes
$sudo apt-get install -y "$deb" >"$scratch/apt-install.log" 2>&1 ||
  { cat "$scratch/apt-install.log" >&2; fail "apt-get install failed"; }
dpkg -L quorvane | grep -v '^/\.$' >"$scratch/listed"
grep -Fxv -f "$scratch/there-before" "$scratch/listed" >"$scratch/new" || true
[ -s "$scratch/new" ] || fail "dpkg -L lists nothing new"
for program in /usr/bin/quorvane /usr/bin/quorvane-cli; do
  grep -qx "$program" "$scratch/listed" || fail "dpkg -L does not list $program"
done
version=$(/usr/bin/quorvane-cli --version)
[ "$version" = "quorvane-cli $(dpkg-query -W -f '${Version}' quorvane)" ] ||
  fail "the installed quorvane-cli says \"$version\", the package another version"

# A private home, so that nobody's settings or file associations take part.
home=$scratch/home
mkdir -p "$home" && mkdir -m 700 "$scratch/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$scratch/runtime

# The command-line program from its installed path: a recording, its analysis and SigMF metadata.
cd "$home"
/usr/bin/quorvane-cli generate iq.wav --vdsl-db 6 --cw-db 10 --cw1-khz 300 >"$scratch/generate.txt"
/usr/bin/quorvane-cli analyze iq.wav --out report --sigmf >"$scratch/analyze.txt"
[ -s report/summary.json ] || fail "quorvane-cli analyze wrote no report/summary.json"
[ -s report/slot-0.png ] || fail "quorvane-cli analyze wrote no report/slot-0.png"
[ -s iq.sigmf-meta ] || fail "quorvane-cli analyze --sigmf wrote no iq.sigmf-meta"

# The MIME types and their handler, as file managers see them (update-mime-database and
# update-desktop-database ran from dpkg's triggers).
for pair in iq.sigmf-meta:application/x-sigmf-meta capture.sigmf-data:application/x-sigmf-data \
  capture.sigmf:application/x-sigmf capture.sdriq:application/x-sdriq capture.cu8:application/x-raw-iq \
  capture.complex16s:application/x-raw-iq; do
  file=${pair%%:*} type=${pair#*:}
  [ -e "$file" ] || head -c 4096 /dev/zero >"$file"
  got=$(xdg-mime query filetype "$file")
  [ "$got" = "$type" ] || fail "xdg-mime gives $file the type \"$got\", not $type"
  handler=$(xdg-mime query default "$type")
  [ "$handler" = org.quorvane.Quorvane.desktop ] || fail "$type opens with \"$handler\", not org.quorvane.Quorvane.desktop"
done

# The desktop program under a virtual display: started on the recording, then by xdg-open
# on the SigMF metadata. Each must show a window named after the file.
cat >"$scratch/display.sh" <<'EOF'
set -euo pipefail
# Prints the id of the process whose window is named after the file, once it shows.
await_window() {
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^$1 - Quorvane\$" 2>/dev/null | head -1) &&
      [ -n "$win" ] && { xdotool getwindowpid "$win"; return 0; }
    sleep 0.2
  done
  echo "test-installed: no window \"$1 - Quorvane\" showed" >&2
  return 1
}
/usr/bin/quorvane iq.wav >"$SCRATCH/quorvane.txt" 2>&1 &
pid=$(await_window iq.wav)
sleep 4
import -window root "$SCRATCH/screenshot.png"
kill "$pid"
xdg-open iq.sigmf-meta >"$SCRATCH/xdg-open.txt" 2>&1 &
pid=$(await_window iq.sigmf-meta)
[ "$(readlink "/proc/$pid/exe")" = /usr/bin/quorvane ] || { echo "test-installed: xdg-open started $(readlink "/proc/$pid/exe")" >&2; exit 1; }
kill "$pid"
EOF
xvfb-run -a -s "-screen 0 1280x800x24" env SCRATCH="$scratch" QT_QPA_PLATFORM=xcb bash "$scratch/display.sh" ||
  { cat "$scratch/quorvane.txt" "$scratch/xdg-open.txt" >&2 2>/dev/null; fail "the desktop program did not open the recordings"; }
# A blank screen has a colour or two; the main window with its graphs has hundreds.
colours=$(identify -format '%k' "$scratch/screenshot.png")
[ "$colours" -gt 100 ] || fail "the screenshot of the desktop program has $colours colours: blank"
if [ -n "${QUORVANE_INSTALLED_SHOT:-}" ]; then
  cp "$scratch/screenshot.png" "$QUORVANE_INSTALLED_SHOT"
fi

# Removal takes away everything the package brought, and our MIME types with it.
$sudo apt-get purge -y quorvane >"$scratch/apt-purge.log" 2>&1 ||
  { cat "$scratch/apt-purge.log" >&2; fail "apt-get purge failed"; }
installed=
left=0
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "test-installed: $path is still there after removal" >&2
    left=1
  fi
done <"$scratch/new"
[ "$left" -eq 0 ] || fail "the package left files behind"
grep -q 'application/x-sigmf-meta' /usr/share/mime/globs2 && fail "the MIME database still has application/x-sigmf-meta"
[ "$(xdg-mime query filetype iq.sigmf-meta)" != application/x-sigmf-meta ] ||
  fail "iq.sigmf-meta still has our type after removal"
echo "test-installed: $(basename "$deb") installed, ran, opened files and went again"
