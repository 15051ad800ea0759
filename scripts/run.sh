#!/bin/sh
# Installs, builds and runs the cleaner's main job.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=build ./scripts/build.sh
exec ./build/scrubline/scrubline-cli scan 'C:\tmp' --spec '*.tmp'
