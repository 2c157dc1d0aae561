#!/usr/bin/env bash
# Reads a recording as File > Open does and prints the reader's account.
# Usage: scripts/read.sh RECORDING.wav [--save OUT.wav]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh"
if [ ! -x "$build/cli/quorvane-cli" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target quorvane-cli >/dev/null
exec "$build/cli/quorvane-cli" read "$@"
