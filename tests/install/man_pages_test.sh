#!/bin/sh
# Installs the build into a temporary DESTDIR and reads every installed manual page as man would: groff
# with every warning on must stay silent, lexgrog must find the NAME line that whatis and apropos use, and
# the page must carry its written sections.
#
#   man_pages_test.sh BUILD_DIR PREFIX
set -eu
BUILD=$1
PREFIX=$2

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "man pages test: $*" >&2; exit 1; }

DESTDIR="$ROOT/dest" cmake --install "$BUILD" > "$ROOT/install.log" || { cat "$ROOT/install.log" >&2; fail "cmake --install failed"; }
MAN="$ROOT/dest$PREFIX/share/man/man1"
[ -f "$MAN/scrubline.1" ] && [ -f "$MAN/scrubline-cli.1" ] || fail "the cleaner's pages are not installed"

for page in "$MAN"/*.1; do
  name=$(basename "$page" .1)
  LC_ALL=C.UTF-8 groff -ww -z -t -man "$page" 2> "$ROOT/groff.err" || fail "groff fails on $name.1"
  [ ! -s "$ROOT/groff.err" ] || { cat "$ROOT/groff.err" >&2; fail "groff warns on $name.1"; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$ROOT/$name.txt" 2> "$ROOT/man.err" || fail "man -l fails on $name.1"
  [ ! -s "$ROOT/man.err" ] || { cat "$ROOT/man.err" >&2; fail "man -l warns on $name.1"; }
  lexgrog "$page" | grep -q "^$page: \"$name - " || fail "lexgrog finds no NAME line in $name.1"
  grep -q '^OPTIONS' "$ROOT/$name.txt" || fail "$name.1 lists no options"
  grep -q -- '--version' "$ROOT/$name.txt" || fail "$name.1 does not mention --version"
done

# The written sections: what --help does not say.
grep -q 'modification time' "$ROOT/scrubline.txt" || fail "scrubline.1 does not say which time the age condition compares"
grep -q 'drive map' "$ROOT/scrubline-cli.txt" || fail "scrubline-cli.1 does not explain the drive map"
for file in HKEY_CURRENT_USER.reg scrubline/Archive last-run.log; do
  grep -q "$file" "$ROOT/scrubline.txt" || fail "scrubline.1 does not say where $file lives"
done
echo "man pages test: $(ls "$MAN" | wc -l) pages render without a warning"
