#!/bin/sh
# Times the window's start-up cleanup (`scrubline -a`, offscreen) against the terminal's
# (`scrubline-cli run --boot --process --yes`) on the same work, in alternating rounds.
#
#   bench/startup_run_bench.sh [BUILD_DIR] [FILES] [ROUNDS]     defaults: build 200000 5
#
# The generated tree (bench/make_scan_tree) is kept in ${STARTUP_BENCH_TREE:-/tmp/scrubline-startup-tree-FILES}
# and never changed: each run works on a copy made of hard links, so a deletion removes only the copy's name.
# The one entry: *.tmp, 140 days or older, subfolders searched, Delete, Bootup Only (about 6,500 of 200,000
# files). Confirmation is off, so the window neither asks nor waits. Besides the wall time, the processor
# time (user + system) of each run is given: on a machine shared with other work it is the steadier figure.
set -eu

BUILD=${1:-build}
FILES=${2:-200000}
ROUNDS=${3:-5}
CLI=$BUILD/bin/scrubline-cli
WINDOW=$BUILD/bin/scrubline
GEN=$BUILD/bin/make_scan_tree
MASTER=${STARTUP_BENCH_TREE:-/tmp/scrubline-startup-tree-$FILES}

for tool in "$CLI" "$WINDOW" "$GEN" /usr/bin/time; do
  [ -x "$tool" ] || { echo "startup_run_bench: $tool is missing (build first)" >&2; exit 1; }
done

if [ "$(cat "$MASTER.files" 2>/dev/null || true)" != "$FILES" ]; then
  rm -rf "$MASTER"
  "$GEN" "$MASTER" "$FILES"
  echo "$FILES" > "$MASTER.files"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
export QT_QPA_PLATFORM=offscreen
TREE="$WORK/tree"

"$CLI" drives map T: "$TREE" > /dev/null
"$CLI" entries add --path 'T:\' --spec '*.tmp' --age '>=140 Days' --subdirs --action Delete \
  --run-time 'Bootup Only' > /dev/null
"$CLI" entries remove 1 2 3 > /dev/null
"$CLI" options set Confirm off > /dev/null

# A fresh copy of the tree, its folders read once so both programs start from warm caches.
fresh_tree() {
  rm -rf "$TREE"
  cp -al "$MASTER" "$TREE"
  find "$TREE" > /dev/null
}

# timed NAME PROGRAM...: runs the program on a fresh tree; appends its wall time and its processor time in
# milliseconds to NAME.times and NAME.cpu, and keeps the number of files it deleted in deleted.NAME.
timed() {
  name=$1; shift
  fresh_tree
  before=$(find "$TREE" -type f | wc -l)
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$WORK/cpu" "$@" > /dev/null 2> "$WORK/stderr" || { cat "$WORK/stderr" >&2; exit 1; }
  end=$(date +%s%N)
  deleted=$((before - $(find "$TREE" -type f | wc -l)))
  echo "$deleted" > "$WORK/deleted.$name"
  echo $(( (end - start) / 1000000 )) >> "$WORK/$name.times"
  awk '{ printf "%d\n", ($1 + $2) * 1000 }' "$WORK/cpu" >> "$WORK/$name.cpu"
}

: > "$WORK/cli.times"; : > "$WORK/cli.cpu"
: > "$WORK/window.times"; : > "$WORK/window.cpu"
i=0
while [ "$i" -lt "$ROUNDS" ]; do
  # Alternate which program goes first, so neither always meets the caches the other left.
  if [ $((i % 2)) -eq 0 ]; then
    timed cli "$CLI" run --boot --process --yes
    timed window "$WINDOW" -a
  else
    timed window "$WINDOW" -a
    timed cli "$CLI" run --boot --process --yes
  fi
  i=$((i + 1))
done

median() { sort -n "$1" | sed -n "$(( (ROUNDS + 1) / 2 ))p"; }
cli_ms=$(median "$WORK/cli.times")
window_ms=$(median "$WORK/window.times")
cli_cpu=$(median "$WORK/cli.cpu")
window_cpu=$(median "$WORK/window.cpu")
cli_deleted=$(cat "$WORK/deleted.cli")
window_deleted=$(cat "$WORK/deleted.window")
echo "tree:     $MASTER ($FILES files), $ROUNDS alternating rounds, medians"
echo "terminal: wall ${cli_ms} ms (rounds: $(tr '\n' ' ' < "$WORK/cli.times")), processor ${cli_cpu} ms (rounds: $(tr '\n' ' ' < "$WORK/cli.cpu")), $cli_deleted files deleted"
echo "window:   wall ${window_ms} ms (rounds: $(tr '\n' ' ' < "$WORK/window.times")), processor ${window_cpu} ms (rounds: $(tr '\n' ' ' < "$WORK/window.cpu")), $window_deleted files deleted"
awk -v w="$window_ms" -v c="$cli_ms" -v wp="$window_cpu" -v cp="$cli_cpu" \
  'BEGIN { printf "ratio:    window / terminal = %.2f wall, %.2f processor (goal <= 1.15)\n", w / c, wp / cp }'
if [ "$cli_deleted" != "$window_deleted" ]; then
  echo "startup_run_bench: the two programs deleted different numbers of files" >&2
  exit 1
fi
