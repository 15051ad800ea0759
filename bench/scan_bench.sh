#!/bin/sh
# Times `scrubline-cli scan` against GNU find making the same selection on the same warm tree, in alternating
# pairs (which side goes first changes every round), and shows the peak memory of the scan with many, few and no
# matches.
#
#   bench/scan_bench.sh [BUILD_DIR] [FILES] [ROUNDS]     defaults: build 200000 5
#
# The tree (bench/make_scan_tree) is kept in ${SCAN_BENCH_TREE:-/tmp/scrubline-scan-tree-FILES} and
# rebuilt when its file count differs. Neither side changes it, so every round reads the same tree.
# Selection: *.tmp (any case), not hidden, not inside a dot-folder, larger than 10,000 bytes, 30 or more
# begun days old, without leaving the tree's file system.
set -eu

. "$(dirname "$0")/bench_lib.sh"

BUILD=${1:-build}
FILES=${2:-200000}
ROUNDS=${3:-5}
CLI=$(bench_binary "$BUILD" scrubline-cli)
GEN=$(bench_binary "$BUILD" make_scan_tree)
TREE=${SCAN_BENCH_TREE:-/tmp/scrubline-scan-tree-$FILES}
bench_require /usr/bin/time find

if [ "$(cat "$TREE/.files" 2>/dev/null || true)" != "$FILES" ]; then
  rm -rf "$TREE"
  "$GEN" "$TREE" "$FILES"
  echo "$FILES" > "$TREE/.files"
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_STATE_HOME="$WORK/state"
"$CLI" drives map T: "$TREE" >/dev/null

FIND="find $TREE -xdev ( -type d -name .* -prune ) -o ( -type f -iname *.tmp ! -name .* -size +10000c -mmin +41760 -print )"
CONDITIONS="--size=> 10,000 Bytes"
set -f  # the patterns above reach find and the scan unexpanded
find_n=$($FIND | wc -l)  # also warms the caches
scan_n=$("$CLI" scan 'T:\' --spec '*.tmp' "$CONDITIONS" --age '>=30 Days' | wc -l)

i=0
while [ "$i" -lt "$ROUNDS" ]; do
  if [ $((i % 2)) -eq 0 ]; then
    bench_run "$WORK/scan" "$CLI" scan 'T:\' --spec '*.tmp' "$CONDITIONS" --age '>=30 Days'
    bench_run "$WORK/find" $FIND
  else
    bench_run "$WORK/find" $FIND
    bench_run "$WORK/scan" "$CLI" scan 'T:\' --spec '*.tmp' "$CONDITIONS" --age '>=30 Days'
  fi
  i=$((i + 1))
done
bench_run "$WORK/scan_none" "$CLI" scan 'T:\' --spec '*.nomatch' "$CONDITIONS" --age '>=30 Days'
all_n=$("$CLI" scan 'T:\' --spec '*.*' "$CONDITIONS" --age '>=30 Days' | wc -l)
bench_run "$WORK/scan_all" "$CLI" scan 'T:\' --spec '*.*' "$CONDITIONS" --age '>=30 Days'

echo "tree:   $TREE ($FILES files), $ROUNDS alternating rounds, medians; find and scan select $find_n and $scan_n files"
bench_compare "scan: *.tmp + size + age  against  GNU find" "$WORK/scan" "$WORK/find" scan find 0.45
echo "memory: no matches $(bench_median "$WORK/scan_none" 3) KiB; *.* with the same conditions ($all_n files) $(bench_median "$WORK/scan_all" 3) KiB"
if [ "$find_n" != "$scan_n" ]; then
  echo "scan_bench: find and scan selected different numbers of files" >&2
  exit 1
fi
