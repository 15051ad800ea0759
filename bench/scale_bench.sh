#!/bin/sh
# Times a whole run of the terminal front end at scale against the standard tools doing the same work on the
# same files, in alternating pairs (which side goes first changes every round), with the medians, every round's
# wall time, the peak memory and the ratios:
#
#   list     `scrubline-cli run --format tsv`                 against  `find -printf ... | sort`
#   delete   `scrubline-cli run --process --yes` (Delete)     against  `find -type f -delete`
#   recycle  the same with Recycle                            against  `gio trash` on every file
#   archive  the same with Archive                            against  `zip -q -9 -r -m`
#   chain    Delete, a chain of LEVELS folders, a file each   against  `find -type f -delete`
#
# A delete run is also held against delete_floor, which makes only the system calls a safe Delete run needs and
# does nothing else: its ratio to find is the least any such run can reach.
#
#   bench/scale_bench.sh [BUILD_DIR] WORK SIZE [FOLDERS] [ROUNDS]
#       WORK list|delete|recycle|archive: SIZE files in FOLDERS folders (default 250)
#       WORK chain: SIZE levels
#   bench/scale_bench.sh [BUILD_DIR] all      the sizes below, 1,000,000 files only with SCALE_BENCH_MILLION=1
#
# The files (empty, 12-character names, spread evenly over the folders) are made once per size in
# ${SCALE_BENCH_TREE:-/tmp/scrubline-scale}-FILES-FOLDERS and never changed: each side works on a copy made of
# hard links (not timed), so a disposal removes only the copy's names. A chain is made anew for every run, as a
# copy of one would need paths longer than the system takes. The work folder is under ${TMPDIR:-/tmp}, where
# the copies are, so the Trash is on the same file system.
set -eu

. "$(dirname "$0")/bench_lib.sh"

BUILD=build
case "${1:-}" in list | delete | recycle | archive | chain | all) ;; *) BUILD=${1:-build}; shift ;; esac
WHAT=${1:?usage: scale_bench.sh [BUILD_DIR] list|delete|recycle|archive|chain|all SIZE [FOLDERS] [ROUNDS]}

if [ "$WHAT" = all ]; then
  me=$0
  for size in 10000 100000 ${SCALE_BENCH_MILLION:+1000000}; do
    "$me" "$BUILD" list "$size" 250 3
  done
  for folders in 250 2500; do
    for work in delete recycle archive; do
      "$me" "$BUILD" "$work" 10000 "$folders" 3
      "$me" "$BUILD" "$work" 100000 "$folders" 1
    done
  done
  "$me" "$BUILD" chain 2000 1 3
  "$me" "$BUILD" chain 10000 1 1
  exit 0
fi

SIZE=${2:?size missing}
FOLDERS=${3:-250}
ROUNDS=${4:-3}
CLI=$(bench_binary "$BUILD" scrubline-cli)
bench_require /usr/bin/time find sort perl
[ "$WHAT" = recycle ] && bench_require gio
[ "$WHAT" = archive ] && bench_require zip
FLOOR=
[ "$WHAT" = delete ] && FLOOR=$(bench_binary "$BUILD" delete_floor)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/scrubline-scale-bench.XXXXXX")
trap 'find "$WORK" -delete 2> /dev/null || rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" XDG_STATE_HOME="$WORK/state"
TREE="$WORK/tree"

MASTER=${SCALE_BENCH_TREE:-/tmp/scrubline-scale}-$SIZE-$FOLDERS
if [ "$WHAT" != chain ] && [ ! -e "$MASTER.done" ]; then
  rm -rf "$MASTER"
  perl -e '
    my ($root, $files, $folders) = @ARGV;
    mkdir $root or die "$root: $!";
    for my $d (0 .. $folders - 1) { mkdir sprintf("%s/d%05d", $root, $d) or die $! }
    for my $i (0 .. $files - 1) {
      my $path = sprintf("%s/d%05d/f%07d.tmp", $root, $i % $folders, $i);
      open(my $f, ">", $path) or die "$path: $!";
      close $f;
    }' "$MASTER" "$SIZE" "$FOLDERS"
  touch "$MASTER.done"
fi

# A chain of LEVELS folders "d" with an empty f.tmp on each level, made folder by folder.
make_chain() {
  rm -rf "$TREE"
  perl -e '
    my ($root, $levels) = @ARGV;
    mkdir $root or die "$root: $!";
    chdir $root or die $!;
    for my $i (0 .. $levels) {
      open(my $f, ">", "f.tmp") or die $!;
      close $f;
      last if $i == $levels;
      mkdir "d" or die $!;
      chdir "d" or die $!;
    }' "$TREE" "$SIZE"
}

action=Delete
[ "$WHAT" = recycle ] && action=Recycle
[ "$WHAT" = archive ] && action=Archive
"$CLI" drives map T: "$TREE" --allow-missing > /dev/null
"$CLI" entries add --path 'T:\' --spec '*.tmp' --subdirs --action "$action" --run-time 'Bootup & Manual' > /dev/null
"$CLI" entries remove 1 2 3 > /dev/null

fresh() {
  if [ "$WHAT" = chain ]; then
    make_chain
  else
    rm -rf "$TREE"
    cp -al "$MASTER" "$TREE"
  fi
  find "$TREE" > /dev/null  # both sides start from warm folder caches
}

left() { find "$TREE" -type f | wc -l; }

ours() {
  fresh
  if [ "$WHAT" = list ]; then
    bench_run "$WORK/ours" "$CLI" run --format tsv
    echo "$("$CLI" run --format tsv | grep -c '\.tmp')" > "$WORK/count.ours"
  else
    bench_run "$WORK/ours" "$CLI" run --process --yes
    left > "$WORK/left.ours"
  fi
}

theirs() {
  fresh
  case "$WHAT" in
  list)
    bench_run "$WORK/theirs" sh -c 'find "$1" -type f -name "*.tmp" -printf "%f\t%h\t%s\t%TD\t%TH:%TM\n" | sort' - "$TREE"
    find "$TREE" -type f -name '*.tmp' | wc -l > "$WORK/count.theirs" ;;
  delete | chain) bench_run "$WORK/theirs" find "$TREE" -type f -name '*.tmp' -delete ;;
  recycle) bench_run "$WORK/theirs" sh -c 'find "$1" -type f -name "*.tmp" -print0 | xargs -0 gio trash' - "$TREE" ;;
  archive) bench_run "$WORK/theirs" sh -c 'cd "$1" && zip -q -9 -r -m "$2/theirs.zip" .' - "$TREE" "$WORK" ;;
  esac
  [ "$WHAT" = list ] || left > "$WORK/left.theirs"
  rm -f "$WORK/theirs.zip"
}

floor() {
  [ -n "$FLOOR" ] || return 0
  fresh
  bench_run "$WORK/floor" "$FLOOR" "$TREE"
}

i=0
while [ "$i" -lt "$ROUNDS" ]; do
  if [ $((i % 2)) -eq 0 ]; then ours; theirs; else theirs; ours; fi
  floor
  i=$((i + 1))
done

case "$WHAT" in
list) title="list $SIZE files in $FOLDERS folders: run --format tsv  against  find -printf | sort"
  detail="found: ours $(cat "$WORK/count.ours"), find $(cat "$WORK/count.theirs")" ;;
chain) title="delete a chain of $SIZE levels, a file on each: run --process --yes  against  find -delete"
  detail="files left: ours $(cat "$WORK/left.ours"), find $(cat "$WORK/left.theirs")" ;;
*) title="$WHAT $SIZE files in $FOLDERS folders: run --process --yes ($action)  against  the standard tool"
  detail="files left: ours $(cat "$WORK/left.ours"), theirs $(cat "$WORK/left.theirs")" ;;
esac
echo "$ROUNDS alternating rounds, medians; $detail"
bench_compare "$title" "$WORK/ours" "$WORK/theirs" scrubline standard \
  "$(case "$WHAT" in list) echo 1.2 ;; delete) echo 2 ;; recycle) echo 1 ;; archive) echo 0.8 ;; chain) echo 3 ;; esac)"
if [ -n "$FLOOR" ]; then
  awk -v f="$(bench_median "$WORK/floor" 2)" -v t="$(bench_median "$WORK/theirs" 2)" \
    -v o="$(bench_median "$WORK/ours" 2)" 'BEGIN {
      printf "  floor      processor %6d ms: %.2f x the standard tool; scrubline is %.2f x the floor\n",
        f, (t > 0 ? f / t : 0), (f > 0 ? o / f : 0) }'
fi
awk -v kib="$(bench_median "$WORK/ours" 3)" -v n="$SIZE" \
  'BEGIN { printf "  memory     %.0f bytes of peak resident memory per file\n", kib * 1024 / n }'
