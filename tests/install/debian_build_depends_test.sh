#!/bin/sh
# The Debian package and the project agree: debian/control's Build-Depends name exactly the packages that
# scripts/packages.txt lists under "Debian package build" (the CI machine installs only that list), and the package's
# version in debian/changelog is the project's version in CMakeLists.txt.
set -eu
cd "$(dirname "$0")/../.."
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "debian build-depends test: $*" >&2; exit 1; }

sed -n '/^# Debian package build:/,/^# Further/p' scripts/packages.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep . |
  sort -u > "$ROOT/list"
# Build-Depends with its continuation lines, one name a line, without versions, and without debhelper's
# compatibility level, which is not a package of the list.
sed -n '/^Build-Depends:/,/^[^ ]/p' debian/control | sed '$!b; /^[^ ]/d' | sed 's/^Build-Depends://' |
  tr ',' '\n' | sed 's/([^)]*)//; s/\[.*\]//; s/^[[:space:]]*//; s/[[:space:]]*$//' | grep . |
  grep -v '^debhelper-compat$' | sort -u > "$ROOT/control"
if ! cmp -s "$ROOT/list" "$ROOT/control"; then
  diff "$ROOT/list" "$ROOT/control" | sed 's/^</  only in scripts\/packages.txt:/; s/^>/  only in debian\/control:/' | grep only >&2
  fail "Build-Depends and the package build lines of scripts/packages.txt differ"
fi

project=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ -n "$project" ] || fail "no project version in CMakeLists.txt"
[ "${package%%-*}" = "$project" ] || fail "debian/changelog says $package, CMakeLists.txt $project"
echo "debian build-depends test: $(wc -l < "$ROOT/list") build dependencies agree, version $project"
