#!/bin/sh
# Installs, builds and runs every test: the normal build, the sanitizer build, then each fuzz target briefly.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=build ./scripts/build.sh
./scripts/check-install-list.sh build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2)
if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  BUILD_DIR=build-sanitize ./scripts/build.sh -DSCRUBLINE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  (cd build-sanitize && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j 2)
fi
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  ./fuzz/run.sh 20
fi
