#!/usr/bin/env bash
# Times the DOS build in DOSBox (cycles=max) on bench boards beside the Linux
# build on one thread, and checks that both write the same list.
#
#   bench/dos-bench.sh [--build DIR] [--com FILE] [--runs N] [--sessions K] [--sizes LIST]
#                      [--core dynamic|normal|auto]
#
# DIR is the bench build (default build/bench) with bench_board and the
# program; FILE the DOS program (default DIR/dos/QBRAND.COM, else
# build/default/dos/QBRAND.COM). Each DOSBox session runs the program N times
# (default 5) on one board; the same session with N runs that end at once on a
# missing CONFIG.RA is taken off, so DOSBox's own start-up does not count. The
# DOS figure is the median of K such pairs of sessions (default 3), the Linux
# one the median of N runs after a warm-up.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/bench"
com=""
runs=5
sessions=3
sizes="small medium"
core=dynamic
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --com) com=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    *) echo "dos-bench: unknown argument $1" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
if [ -z "$com" ]; then
  com=$build/dos/QBRAND.COM
  [ -f "$com" ] || com=$here/../build/default/dos/QBRAND.COM
fi
program=$build/quellbrand
board_tool=$build/bench/bench_board
for tool in "$com" "$program" "$board_tool"; do
  [ -f "$tool" ] || { echo "dos-bench: $tool is missing (cmake --workflow --preset bench)" >&2; exit 1; }
done
command -v dosbox >/dev/null || { echo "dos-bench: dosbox is not installed" >&2; exit 1; }
source "$here/boards.sh"

work=$build/bench-work/dos
drive=$work/c
mkdir -p "$drive/NOBOARD/RUN"
cp "$com" "$drive/QBRAND.COM"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Writes CONFIG.RA's file-database path (a length byte and the text at 3089).
set_database() {
  local config=$1 path=$2
  printf "\\$(printf '%03o' ${#path})%s" "$path" | dd of="$config" bs=1 seek=3089 conv=notrunc status=none
}

# One DOSBox session that runs the program $runs times in C:\$1\RUN with RA=C:\$2;
# prints its wall time in milliseconds.
dos_session() {
  local dir=$1 ra=$2 i
  {
    echo "@echo off"
    echo "set RA=C:\\$ra"
    echo "cd \\$dir\\RUN"
    for ((i = 0; i < runs; ++i)); do echo "C:\\QBRAND.COM >OUT.TXT"; done
    echo "exit"
  } | sed 's/$/\r/' >"$drive/BENCH.BAT"
  cat >"$work/dosbox.conf" <<CONF
[dosbox]
memsize=16
[cpu]
core=$core
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$drive"
c:
BENCH.BAT
CONF
  local start
  start=$(now_ms)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 1200 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1
  echo $(($(now_ms) - start))
}

printf '%-8s %-13s %12s %12s %10s %10s %s\n' size "areas×names" "Linux 1 thr" "DOS DOSBox" "DOS/Linux" matches "same list"
for size in $sizes; do
  read -r areas names <<<"$(size_of "$size")"
  dir=$(tr '[:lower:]' '[:upper:]' <<<"$size")
  make_board "$drive/$dir" "$(board_options "$areas" "$names" "$size")"
  set_database "$drive/$dir/CONFIG.RA" "C:\\$dir"
  mkdir -p "$drive/$dir/RUN" "$work/linux-$size"

  linux_times=()
  for ((i = 0; i <= runs; ++i)); do
    start=$(now_ms)
    (cd "$work/linux-$size" && QUELLBRAND_THREADS=1 RA="C:\\$dir" "$program" --no-screen --drive=C="$drive" </dev/null)
    ((i == 0)) || linux_times+=($(($(now_ms) - start)))
  done
  dos_times=()
  for ((i = 0; i < sessions; ++i)); do
    rm -f "$drive/$dir/RUN/VESTORN.LST"
    board_ms=$(dos_session "$dir" "$dir")
    startup_ms=$(dos_session NOBOARD NOBOARD)
    dos_times+=($(((board_ms - startup_ms) / runs)))
  done
  linux_ms=$(printf '%s\n' "${linux_times[@]}" | median)
  dos_ms=$(printf '%s\n' "${dos_times[@]}" | median)
  # A run that failed (memory, say) ends with its report line.
  report=$(tr -d '\r' <"$drive/$dir/RUN/OUT.TXT" | grep -v '^$' || true)
  same=no
  cmp -s "$drive/$dir/RUN/VESTORN.LST" "$work/linux-$size/VESTORN.LST" && same=yes
  matches=$(tail -3 "$work/linux-$size/VESTORN.LST" | tr -d '\r' | awk '/Duplicates Found/ { print $1 }')
  ratio=$(awk -v d="$dos_ms" -v l="$linux_ms" 'BEGIN { printf "%.0f", (l > 0 ? d / l : 0) }')
  printf '%-8s %-13s %12s %12s %10s %10s %s\n' "$size" "$areas×$names" "$linux_ms ms" "$dos_ms ms" "$ratio×" \
    "$matches" "$same${report:+ (DOS: $report)}"
done
