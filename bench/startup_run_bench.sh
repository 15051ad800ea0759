#!/bin/sh
# Times the window's start-up cleanup (`scrubline -a`, offscreen) against the terminal's
# (`scrubline-cli run --boot --process --yes`) on the same work, in alternating rounds.
#
#   bench/startup_run_bench.sh [BUILD_DIR] [FILES] [ROUNDS]     defaults: build 200000 5
#
# The generated tree (bench/make_scan_tree) is kept in ${STARTUP_BENCH_TREE:-/tmp/scrubline-startup-tree-FILES}
# and never changed: each run works on a copy made of hard links (not timed), so a deletion removes only the
# copy's name. The one entry: *.tmp, 140 days or older, subfolders searched, Delete, Bootup Only (about 6,600 of
# 200,000 files). Confirmation is off, so the window neither asks nor waits.
set -eu

. "$(dirname "$0")/bench_lib.sh"

BUILD=${1:-build}
FILES=${2:-200000}
ROUNDS=${3:-5}
CLI=$(bench_binary "$BUILD" scrubline-cli)
WINDOW=$(bench_binary "$BUILD" scrubline)
GEN=$(bench_binary "$BUILD" make_scan_tree)
MASTER=${STARTUP_BENCH_TREE:-/tmp/scrubline-startup-tree-$FILES}
bench_require /usr/bin/time find

if [ "$(cat "$MASTER.files" 2>/dev/null || true)" != "$FILES" ]; then
  rm -rf "$MASTER"
  "$GEN" "$MASTER" "$FILES"
  echo "$FILES" > "$MASTER.files"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
export QT_QPA_PLATFORM=offscreen
TREE="$WORK/tree"

"$CLI" drives map T: "$TREE" --allow-missing > /dev/null
"$CLI" entries add --path 'T:\' --spec '*.tmp' --age '>=140 Days' --subdirs --action Delete \
  --run-time 'Bootup Only' > /dev/null
"$CLI" entries remove 1 2 3 > /dev/null
"$CLI" options set Confirm off > /dev/null

# timed NAME PROGRAM...: runs the program on a fresh copy of the tree, its folders read once so both programs
# start from warm caches, and keeps the number of files it deleted in deleted.NAME.
timed() {
  name=$1; shift
  rm -rf "$TREE"
  cp -al "$MASTER" "$TREE"
  before=$(find "$TREE" -type f | wc -l)
  bench_run "$WORK/$name" "$@"
  echo $((before - $(find "$TREE" -type f | wc -l))) > "$WORK/deleted.$name"
}

i=0
while [ "$i" -lt "$ROUNDS" ]; do
  if [ $((i % 2)) -eq 0 ]; then
    timed cli "$CLI" run --boot --process --yes
    timed window "$WINDOW" -a
  else
    timed window "$WINDOW" -a
    timed cli "$CLI" run --boot --process --yes
  fi
  i=$((i + 1))
done

echo "tree:   $MASTER ($FILES files), $ROUNDS alternating rounds, medians; deleted: terminal $(cat "$WORK/deleted.cli"), window $(cat "$WORK/deleted.window")"
bench_compare "start-up run: scrubline -a  against  scrubline-cli run --boot --process --yes" \
  "$WORK/window" "$WORK/cli" window terminal 1.10
if [ "$(cat "$WORK/deleted.cli")" != "$(cat "$WORK/deleted.window")" ]; then
  echo "startup_run_bench: the two programs deleted different numbers of files" >&2
  exit 1
fi
