#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ and runs each for SECONDS (default 20) from a copy of
# its seed corpus. Fails on the first crash, leak or sanitizer report, or a single allocation over 2 GB (a
# planted file of a few bytes must not claim gigabytes); the failing input is left in build-fuzz/artifacts/.
# Prints the executions of each target.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSCRUBLINE_FUZZ=ON -DSCRUBLINE_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzzers -j "$(nproc)"
mkdir -p build-fuzz/artifacts
status=0
for target in build-fuzz/bin/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  work=build-fuzz/corpus/$name
  mkdir -p "$work"
  cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  log=build-fuzz/$name.log
  if QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
       -artifact_prefix=build-fuzz/artifacts/"$name"- "$work" >"$log" 2>&1; then
    echo "$name: $(grep -o 'Done [0-9]* runs' "$log" | tail -n1 | tr -dc 0-9) executions, nothing found"
  else
    echo "$name: FAILED, see $log and build-fuzz/artifacts/"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
