#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for a bounded time from the committed seeds (tests/fuzz/corpus/<target>)
# and what earlier runs here found. Fails on any crash, leak, hang, sanitizer report or
# failed check; what a run finds is left in build-fuzz/findings/<target>/, to be turned
# into a seed and a test.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$here/build-fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_wav fuzz_csv fuzz_pipeline fuzz_sigmf fuzz_raw fuzz_sdriq)

"$here/scripts/setup.sh"
. "$here/scripts/compiler-cache.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZ=ON -DQUORVANE_GUI=OFF -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF -DQUORVANE_WERROR=ON "${CACHE_LAUNCHER[@]}" >/dev/null
shared=$here/../shared/testdata/wav
build_targets=("${targets[@]}")
[[ " ${targets[*]} " == *" fuzz_pipeline "* ]] && build_targets+=(make_pipeline_seeds)
cmake --build "$build" --target "${build_targets[@]}"

status=0
for target in "${targets[@]}"; do
  seeds=$here/tests/fuzz/corpus/${target#fuzz_}
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  extra=()
  [ -d "$seeds" ] && extra+=("$seeds")
  # The real recordings beside the checkout: as files for the reader, and their first
  # frames as pipeline cases (made here, as they are not ours to copy into the project).
  if [ -d "$shared" ]; then
    if [ "$target" = fuzz_wav ]; then
      extra+=("$shared")
    elif [ "$target" = fuzz_pipeline ]; then
      "$build/tests/fuzz/make_pipeline_seeds" "$build/seeds/pipeline" "$shared"/*/*.wav >/dev/null
      extra+=("$build/seeds/pipeline")
    fi
  fi
  # The pipeline target reads a 244-byte case and at most 4096 frames of 4 bytes.
  maxlen=65536
  [ "$target" = fuzz_pipeline ] && maxlen=16628
  echo "== $target for ${seconds}s"
  log=$findings/last-run.log
  if (cd "$findings" && "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=$maxlen -print_final_stats=1 "$corpus" "${extra[@]}" >"$log" 2>&1); then
    grep -E "INITED|DONE|^stat::" "$log"
  else
    tail -n 60 "$log"
    echo "FAILED: $target (the input is in $findings)"
    status=1
  fi
done
exit $status
