#!/usr/bin/env bash
# Profiles one headless run of the program on a benchmark board and prints the
# top functions, by their own cost and with their callees. Uses perf when the
# machine has hardware counters (`perf stat -e instructions true` counts),
# otherwise valgrind's callgrind (instructions executed).
#
#   bench/profile.sh [--build DIR] [--work DIR] [--size large] [--top 25]
#
# DIR and the work directory as for run-bench.sh. The program is built with
# the bench preset (Release, no -g); function names come from its symbols, so
# inlined helpers count towards their callers.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/bench"
work=""
size=large
top=25
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --top) top=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--work DIR] [--size NAME] [--top N]" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
work=${work:-$build/bench-work}
program="$build/quellbrand"
board_tool="$build/bench/bench_board"
. "$here/boards.sh"

read -r areas names <<<"$(size_of "$size")"
board="$work/boards/$size"
make_board "$board" "$(board_options "$areas" "$names" "$size")"
run_dir="$work/profile/$size"
mkdir -p "$run_dir"
cd "$run_dir"

# Symbols only: perf's lines end in long padding.
perf_top() {
  perf report -i "$1" --stdio "$2" --sort symbol -g none 2>/dev/null | grep -E '^ +[0-9.]+%' |
    sed -E 's/[[:space:]-]+$//' | cut -c1-150 | head -n "$top"
}

# setsid: headless, as in run-bench.sh.
if perf stat -e instructions true 2>&1 | grep -q 'not supported\|not counted'; then
  echo "profile: no hardware counters; callgrind (instructions) on $size ($areas x $names)"
  RA=$board setsid -w valgrind --tool=callgrind --callgrind-out-file="$run_dir/callgrind.out" "$program" \
    </dev/null >/dev/null 2>"$run_dir/valgrind.log"
  echo "--- own cost"
  callgrind_annotate "$run_dir/callgrind.out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -n $((top + 1)) |
    sed -E 's/ \[[^]]*\]$//' | cut -c1-150
  echo "--- with callees"
  callgrind_annotate --inclusive=yes "$run_dir/callgrind.out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' |
    grep -v -E 'below main|libc_start|ld-linux|\?\?\?:0x' | head -n $((top + 1)) | sed -E 's/ \[[^]]*\]$//' |
    cut -c1-150
  # Instructions hide cache misses; the software clock still samples time.
  if RA=$board setsid -w perf record -q -e cpu-clock -F 5000 -g -o "$run_dir/perf.data" "$program" \
    </dev/null >/dev/null 2>&1; then
    echo "--- time (perf, cpu-clock samples), own"
    perf_top "$run_dir/perf.data" --no-children
  fi
else
  echo "profile: perf on $size ($areas x $names)"
  RA=$board setsid -w perf record -q -g -o "$run_dir/perf.data" "$program" </dev/null >/dev/null 2>&1
  echo "--- own cost"
  perf_top "$run_dir/perf.data" --no-children
  echo "--- with callees"
  perf_top "$run_dir/perf.data" --children
fi
