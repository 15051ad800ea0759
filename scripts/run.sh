#!/bin/sh
# Installs, builds and starts the cleaner. With a display it opens the window; without one it runs the
# stored manual cleanup entries in the terminal and lists what they find (nothing is changed).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=build ./scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/bin/scrubline "$@"
fi
exec ./build/bin/scrubline-cli run "$@"
