#!/bin/sh
# Times `scrubline-cli scan` against GNU find making the same selection on the same warm tree, and
# shows the peak memory of the scan with many, few and no matches.
#
#   bench/scan_bench.sh [BUILD_DIR] [FILES] [RUNS]     defaults: build 200000 5
#
# The tree (bench/make_scan_tree) is kept in ${SCAN_BENCH_TREE:-/tmp/scrubline-scan-tree-FILES} and
# rebuilt when its file count differs. Selection: *.tmp (any case), not hidden, not inside a dot-folder,
# larger than 10,000 bytes, 30 or more begun days old, without leaving the tree's file system.
set -eu

BUILD=${1:-build}
FILES=${2:-200000}
RUNS=${3:-5}
CLI=$BUILD/bin/scrubline-cli
GEN=$BUILD/bin/make_scan_tree
TREE=${SCAN_BENCH_TREE:-/tmp/scrubline-scan-tree-$FILES}

for tool in "$CLI" "$GEN" /usr/bin/time find; do
  command -v "$tool" >/dev/null 2>&1 || { echo "scan_bench: $tool is missing (build first; apt-get install time findutils)" >&2; exit 1; }
done

if [ "$(cat "$TREE/.files" 2>/dev/null || true)" != "$FILES" ]; then
  rm -rf "$TREE"
  "$GEN" "$TREE" "$FILES"
  echo "$FILES" > "$TREE/.files"
fi

CONFIG=$(mktemp -d)
OUT=$(mktemp -d)
trap 'rm -rf "$CONFIG" "$OUT"' EXIT
export XDG_CONFIG_HOME="$CONFIG"
"$CLI" drives map T: "$TREE" >/dev/null


# Wall time in milliseconds of the median of RUNS runs; peak resident memory of the last run in KiB.
measure() {
  name=$1; shift
  : > "$OUT/$name.times"
  i=0
  while [ "$i" -lt "$RUNS" ]; do
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$OUT/$name.rss" "$@" > "$OUT/$name.lines"
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 )) >> "$OUT/$name.times"
    i=$((i + 1))
  done
  sort -n "$OUT/$name.times" | sed -n "$(( (RUNS + 1) / 2 ))p" > "$OUT/$name.median"
}

FIND="find $TREE -xdev ( -type d -name .* -prune ) -o ( -type f -iname *.tmp ! -name .* -size +10000c -mmin +41760 -print )"
CONDITIONS="--size=> 10,000 Bytes"
set -f  # the patterns above reach find and the scan unexpanded
$FIND > /dev/null  # warm the caches
measure find $FIND
measure scan "$CLI" scan 'T:\' --spec '*.tmp' "$CONDITIONS" --age '>=30 Days'
measure scan_none "$CLI" scan 'T:\' --spec '*.nomatch' "$CONDITIONS" --age '>=30 Days'
measure scan_all "$CLI" scan 'T:\' --spec '*.*' "$CONDITIONS" --age '>=30 Days'

find_ms=$(cat "$OUT/find.median")
scan_ms=$(cat "$OUT/scan.median")
find_n=$(wc -l < "$OUT/find.lines")
scan_n=$(wc -l < "$OUT/scan.lines")
echo "tree:   $TREE ($FILES files)"
echo "find:   ${find_ms} ms, $find_n files, peak $(cat "$OUT/find.rss") KiB"
echo "scan:   ${scan_ms} ms, $scan_n files, peak $(cat "$OUT/scan.rss") KiB"
echo "memory: no matches $(cat "$OUT/scan_none.rss") KiB; *.* with the same conditions $(wc -l < "$OUT/scan_all.lines") files, $(cat "$OUT/scan_all.rss") KiB"
awk -v s="$scan_ms" -v f="$find_ms" 'BEGIN { printf "ratio:  scan / find = %.2f (goal <= 0.80)\n", s / f }'
if [ "$find_n" != "$scan_n" ]; then
  echo "scan_bench: find and scan selected different numbers of files" >&2
  exit 1
fi
