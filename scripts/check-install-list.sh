#!/bin/sh
# Fails when the build in $1 used a file of a Debian package that scripts/packages.txt does not bring in.
# The checker lives beside the project in ../shared/tools.
set -eu
cd "$(dirname "$0")/.."
checker=../shared/tools/check-install-list
if [ ! -x "$checker" ]; then
  echo "check-install-list.sh: $checker not found; the install list is not checked" >&2
  exit 0
fi
# shellcheck disable=SC2046
exec "$checker" "$1" $(./scripts/packages.sh)
