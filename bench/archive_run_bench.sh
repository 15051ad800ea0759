#!/bin/sh
# Times archiving and restoring through the terminal front end against Info-ZIP on the same files:
#   archive: `scrubline-cli run --process --yes` with one Archive entry   against  `zip -q -9 -r -m`
#   restore: `scrubline-cli archives extract NAME --into ... --with-paths` against `unzip -q -d`
# in alternating pairs (which side goes first changes every round), each side on a fresh copy of the same files
# (the copy is not timed), giving the medians, every round's wall time, the peak memory and the ratios.
#
# With ARCHIVE_BENCH_SYNC=1 the copy is flushed to disk before each side starts, as files written long ago are;
# on a shared virtual disk that makes every removal wait for the disk (minutes for both sides), so it is off
# by default.
#
#   bench/archive_run_bench.sh [BUILD_DIR] [FILES] [ROUNDS]     defaults: build 10000 5
#
# The files (text of 1,000 to 5,000 bytes, spread over 100 folders, the same for the same count) are made once
# in ${ARCHIVE_BENCH_TREE:-/tmp/scrubline-archive-tree-FILES}; the work folder is under ${TMPDIR:-/tmp}.
# build/bench/archive_bench measures the zip writer and extractor in process, without the run around them.
set -eu

. "$(dirname "$0")/bench_lib.sh"

BUILD=${1:-build}
FILES=${2:-10000}
ROUNDS=${3:-5}
CLI=$(bench_binary "$BUILD" scrubline-cli)
MASTER=${ARCHIVE_BENCH_TREE:-/tmp/scrubline-archive-tree-$FILES}
bench_require /usr/bin/time zip unzip awk

if [ "$(cat "$MASTER.files" 2> /dev/null || true)" != "$FILES" ]; then
  rm -rf "$MASTER"
  mkdir -p "$MASTER"
  # Words and numbers, which compress about as log and cache files do.
  awk -v root="$MASTER" -v files="$FILES" 'BEGIN {
    srand(20261214)
    split("temp cache log entry value 0x1f window file scrubline 12:00 error warning index data", words, " ")
    for (d = 0; d < 100; d++)
      system("mkdir -p \"" root "/d" sprintf("%02d", d) "\"")
    for (i = 0; i < files; i++) {
      path = root "/d" sprintf("%02d", i % 100) "/f" sprintf("%05d", i) ".txt"
      size = 1000 + int(rand() * 4001)
      text = ""
      while (length(text) < size)
        text = text words[1 + int(rand() * 14)] " " int(rand() * 100000) (rand() < 0.1 ? "\n" : " ")
      printf "%s", substr(text, 1, size) > path
      close(path)
    }
  }'
  echo "$FILES" > "$MASTER.files"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/scrubline-archive-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
ARCHIVES="$XDG_DATA_HOME/scrubline/Archive"

"$CLI" drives map T: "$WORK/tree" --allow-missing > /dev/null
"$CLI" drives map R: "$WORK/restored" --allow-missing > /dev/null
"$CLI" entries add --path 'T:\' --spec '*.*' --subdirs --action Archive --run-time 'Bootup & Manual' > /dev/null
"$CLI" entries remove 1 2 3 > /dev/null

fresh() {
  rm -rf "$WORK/tree" "$WORK/restored" "$WORK/unzipped"
  cp -a "$MASTER" "$WORK/tree"
  mkdir "$WORK/restored" "$WORK/unzipped"
  [ "${ARCHIVE_BENCH_SYNC:-0}" = 0 ] || sync
}

ours() {
  fresh
  rm -rf "$ARCHIVES"
  bench_run "$WORK/archive.ours" "$CLI" run --process --yes
  [ -z "$(find "$WORK/tree" -type f | head -n 1)" ] || { echo "archive_run_bench: the run left files behind" >&2; exit 1; }
  name=$(basename "$(ls "$ARCHIVES"/SL*.zip)" .zip)
  bench_run "$WORK/restore.ours" "$CLI" archives extract "${name#SL}" --into 'R:\' --with-paths
  restored=$(find "$WORK/restored" -type f | wc -l)
  [ "$restored" -eq "$FILES" ] || { echo "archive_run_bench: $restored of $FILES files restored" >&2; exit 1; }
  ls -l "$ARCHIVES/$name.zip" | awk '{ print $5 }' > "$WORK/size.ours"
}

theirs() {
  fresh
  rm -f "$WORK/theirs.zip"
  (cd "$WORK/tree" && bench_run "$WORK/archive.zip" zip -q -9 -r -m "$WORK/theirs.zip" .)
  bench_run "$WORK/restore.zip" unzip -q -d "$WORK/unzipped" "$WORK/theirs.zip"
  ls -l "$WORK/theirs.zip" | awk '{ print $5 }' > "$WORK/size.zip"
}

i=0
while [ "$i" -lt "$ROUNDS" ]; do
  if [ $((i % 2)) -eq 0 ]; then ours; theirs; else theirs; ours; fi
  i=$((i + 1))
done

echo "files:    $MASTER ($FILES files, $(du -sm "$MASTER" | cut -f1) MB on disk), $ROUNDS alternating rounds, medians"
echo "archives: ours $(cat "$WORK/size.ours") bytes, Info-ZIP $(cat "$WORK/size.zip") bytes"
bench_compare "archive: run --process --yes, one Archive entry  against  zip -9 -r -m" \
  "$WORK/archive.ours" "$WORK/archive.zip" Scrubline zip 1.0
bench_compare "restore: archives extract --with-paths  against  unzip -q -d" \
  "$WORK/restore.ours" "$WORK/restore.zip" Scrubline unzip 1.0
