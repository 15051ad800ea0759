# Helpers shared by the benchmark scripts; sourced, not run.
#
# Each measured side keeps one line per run in a figures file: wall milliseconds, processor milliseconds (user +
# system) and peak resident memory in KiB. On a machine shared with other work the processor time is the steadier
# figure; the scripts print both.

# bench_binary BUILD NAME: the program NAME of the build tree BUILD, whether the build puts its programs into
# BUILD/bin or beside their sources (BUILD/scrubline, BUILD/bench). SCRUBLINE_BIN overrides the folder.
bench_binary() {
  for candidate in ${SCRUBLINE_BIN:+"$SCRUBLINE_BIN/$2"} "$1/bin/$2" "$1/scrubline/$2" "$1/bench/$2"; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "benchmark: $2 is not built in $1 (cmake --build $1 --target $2)" >&2
  return 1
}

# bench_require TOOL...: stops with a hint when a tool is missing.
bench_require() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null 2>&1 || {
      echo "benchmark: $tool is missing (apt-get install time findutils zip unzip)" >&2
      exit 1
    }
  done
}

# bench_run FIGURES COMMAND...: runs the command with its output thrown away and appends its figures. A failing
# command stops the benchmark with its error output.
bench_run() {
  figures=$1
  shift
  bench_err=$(mktemp)
  start=$(date +%s%N)
  if ! /usr/bin/time -f '%U %S %M' -o "$bench_err.time" "$@" > /dev/null 2> "$bench_err"; then
    echo "benchmark: '$*' failed:" >&2
    cat "$bench_err" >&2
    rm -f "$bench_err" "$bench_err.time"
    exit 1
  fi
  end=$(date +%s%N)
  tail -n 1 "$bench_err.time" |
    awk -v wall=$(((end - start) / 1000000)) '{ printf "%d %d %d\n", wall, ($1 + $2) * 1000, $3 }' >> "$figures"
  rm -f "$bench_err" "$bench_err.time"
}

# bench_median FIGURES COLUMN: the median of one column (1 wall, 2 processor, 3 peak memory).
bench_median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# bench_runs FIGURES COLUMN: every run's figure of one column, in run order.
bench_runs() {
  awk -v c="$2" '{ printf "%s%s", sep, $c; sep = " " } END { print "" }' "$1"
}

# bench_compare TITLE OURS THEIRS OURS-NAME THEIRS-NAME GOAL: prints both sides' medians (wall, processor, peak
# memory), every run, and the ratios of the medians against the goal.
bench_compare() {
  title=$1 ours=$2 theirs=$3
  echo "$title"
  for side in "$4:$ours" "$5:$theirs"; do
    name=${side%%:*} file=${side#*:}
    printf '  %-10s wall %6d ms  processor %6d ms  peak %7d KiB   (wall per run: %s)\n' "$name" \
      "$(bench_median "$file" 1)" "$(bench_median "$file" 2)" "$(bench_median "$file" 3)" "$(bench_runs "$file" 1)"
  done
  awk -v w1="$(bench_median "$ours" 1)" -v w2="$(bench_median "$theirs" 1)" \
    -v p1="$(bench_median "$ours" 2)" -v p2="$(bench_median "$theirs" 2)" -v goal="$6" \
    'BEGIN { printf "  ratio      %.2f wall, %.2f processor (goal at most %s)\n", w1 / w2, (p2 > 0 ? p1 / p2 : 0), goal }'
}
