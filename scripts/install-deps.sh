#!/bin/sh
# Installs every Debian package in scripts/packages.txt that is missing. Run as root.
set -eu
cd "$(dirname "$0")"
export DEBIAN_FRONTEND=noninteractive
PACKAGES=$(./packages.sh)
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
