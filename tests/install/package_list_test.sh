#!/bin/sh
# Every name in the package list must be a package dpkg can have installed: the set-up installs what is
# not installed, so a virtual name would send it to the network on every start.
set -eu
cd "$(dirname "$0")/../.."
status=0
for p in $(./scripts/packages.sh); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "package_list_test: $p is not installed after the set-up (a virtual or misspelt package name?)" >&2
    status=1
  fi
done
exit $status
