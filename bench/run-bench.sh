#!/usr/bin/env bash
# Holds the program to the input's floor: for each board size it times, in
# turns, `cat` of every file the program reads (the floor) and headless runs
# of the program with its default number of loading threads, with one
# (QUELLBRAND_THREADS=1) and on two cores (taskset -c 0,1), and prints the
# medians, each one's ratio to the floor, the peak memory against 2 x the
# input + 16 MiB and the list's size; then it times the large board in an
# 80 x 25 tmux terminal against headless runs in the same terminal.
#
#   bench/run-bench.sh [--build DIR] [--work DIR] [--runs N] [--sizes "small medium ..."] [--no-terminal]
#                      [--baseline PROGRAM] [--phases] [--phase-runs N]
#
# --baseline times an earlier build of the program with one thread too, in the
# same turns, for the target that one thread is no slower than it.
# --phases runs the program on each board a further N times (--phase-runs,
# default 5), apart from the timed runs, with QUELLBRAND_PHASES=1 and the
# default threads, and prints the median of each "quellbrand: phase NAME MS"
# line it writes to standard error, in the order they come; a program that
# writes none adds nothing to the output.
#
# DIR defaults to build/bench (made by `cmake --workflow --preset bench`); it
# must hold quellbrand, bench/bench_measure and bench/bench_board. Boards are
# kept in the work directory (default DIR/bench-work) and written again only
# when their options change. Needs bash, awk, cat and, for the terminal run,
# tmux (apt-get install tmux). Peak memory comes from wait4's rusage in
# bench_measure, so time(1) is not needed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/bench"
work=""
runs=7
sizes="small medium large wide double lone twin crowd overflow"
terminal=1
baseline=""
phases=0
phase_runs=5
usage="usage: $0 [--build DIR] [--work DIR] [--runs N] [--sizes LIST] [--no-terminal] [--baseline PROGRAM]"
usage+=" [--phases] [--phase-runs N]"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --no-terminal) terminal=0; shift ;;
    --baseline) baseline=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    --phases) phases=1; shift ;;
    --phase-runs) phases=1; phase_runs=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
work=${work:-$build/bench-work}
mkdir -p "$work"
work=$(cd "$work" && pwd)

program="$build/quellbrand"
measure="$build/bench/bench_measure"
board_tool="$build/bench/bench_board"
for tool in "$program" "$measure" "$board_tool"; do
  [ -x "$tool" ] || { echo "run-bench: $tool is missing; build the bench preset first" >&2; exit 1; }
done
[ "$runs" -ge 5 ] || { echo "run-bench: at least 5 runs" >&2; exit 2; }
[ "$phase_runs" -ge 1 ] || { echo "run-bench: at least 1 phase run" >&2; exit 2; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "run-bench: $baseline is not a program" >&2; exit 1; }
two_cores=(taskset -c 0,1)
if ! command -v taskset >/dev/null || ! taskset -c 0,1 true 2>/dev/null; then
  echo "run-bench: taskset -c 0,1 is not available; the two-core column stays empty" >&2
  two_cores=()
fi

. "$here/boards.sh"

# Printed in full: awk's print would turn 2233000.5 into 2.233e+06.
median() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One measured run; leaves "micros rss_kib status" in $result.
measure_floor() {
  local board=$1
  result=$(cd "$board" && "$measure" --headless --stdout /dev/null -- cat CONFIG.RA FILES.RA Idx/*)
}
# measure_program BOARD RUN_DIR [PROGRAM [THREADS [COMMAND PREFIX...]]]: THREADS
# empty for the program's default.
measure_program() {
  local board=$1 run_dir=$2 binary=${3:-$program} threads=${4:-}
  shift $(($# < 4 ? $# : 4))
  result=$(cd "$run_dir" && env -u QUELLBRAND_THREADS -u QUELLBRAND_PHASES RA="$board" \
    ${threads:+QUELLBRAND_THREADS=$threads} "$@" \
    "$measure" --headless --stdout "$run_dir/stdout" --stderr "$run_dir/stderr" -- "$binary")
  set -- $result
  if [ "$3" != 0 ]; then
    echo "run-bench: the program ended with status $3 on $board:" >&2
    cat "$run_dir/stdout" "$run_dir/stderr" >&2
    exit 1
  fi
  # Headless, console lines go to standard error; a clean run writes none.
  if [ -s "$run_dir/stderr" ]; then
    echo "run-bench: the program wrote console lines on $board:" >&2
    head -5 "$run_dir/stderr" >&2
    exit 1
  fi
}

# measure_phases BOARD RUN_DIR: $phase_runs runs with QUELLBRAND_PHASES=1 and
# the default threads; leaves in $phase_summary "NAME MS ..." (medians, in the
# order the phases come) and the median wall time, or nothing when the
# program wrote no phase lines.
measure_phases() {
  local board=$1 run_dir=$2 i walls=() phase_pattern='^quellbrand: phase [^ ]+ [0-9]+(\.[0-9]+)?$'
  mkdir -p "$run_dir"
  : >"$run_dir/phases"
  for i in $(seq 1 "$phase_runs"); do
    result=$(cd "$run_dir" && env -u QUELLBRAND_THREADS QUELLBRAND_PHASES=1 RA="$board" \
      "$measure" --headless --stdout "$run_dir/stdout" --stderr "$run_dir/stderr" -- "$program")
    set -- $result
    if [ "$3" != 0 ]; then
      echo "run-bench: the program ended with status $3 on $board with QUELLBRAND_PHASES=1:" >&2
      cat "$run_dir/stdout" "$run_dir/stderr" >&2
      exit 1
    fi
    walls+=("$1")
    tr -d '\r' <"$run_dir/stderr" >"$run_dir/stderr.lf"
    # Phase lines are the only ones a clean run may write.
    if grep -Evq "$phase_pattern" "$run_dir/stderr.lf"; then
      echo "run-bench: the program wrote console lines on $board with QUELLBRAND_PHASES=1:" >&2
      grep -Ev "$phase_pattern" "$run_dir/stderr.lf" | head -5 >&2
      exit 1
    fi
    awk '{ print $3, $4 }' "$run_dir/stderr.lf" >>"$run_dir/phases"
  done
  phase_summary=""
  [ -s "$run_dir/phases" ] || return 0
  local name
  for name in $(awk '!seen[$1]++ { print $1 }' "$run_dir/phases"); do
    phase_summary+="$name $(awk -v n="$name" '$1 == n { print $2 }' "$run_dir/phases" | median) "
  done
  phase_summary+="wall $(printf '%s\n' "${walls[@]}" | median)"
}

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
mib() { awk -v kib="$1" 'BEGIN { printf "%.1f", kib / 1024 }'; }
# over P F: P / F to two places, or nothing when P is empty.
over() { [ -z "$1" ] || awk -v p="$1" -v f="$2" 'BEGIN { printf "%.2f", p / f }'; }

# Process start-up: the program ending at once on a missing CONFIG.RA.
empty="$work/no-board"
mkdir -p "$empty/run"
startup_runs=()
for i in $(seq 0 "$runs"); do
  result=$(cd "$empty/run" && RA="$empty/missing" "$measure" --headless --stdout /dev/null --stderr /dev/null \
    -- "$program")
  [ "$i" = 0 ] || startup_runs+=("${result%% *}")
done
startup=$(printf '%s\n' "${startup_runs[@]}" | median)

declare -A floor_ms program_ms one_ms two_ms base_ms ratio one_ratio two_ratio rss_kib input_bytes records phase_of
printf '\nQuellbrand against the floor: median of %d runs each, after one warm-up; start-up %s ms\n' \
  "$runs" "$(ms "$startup")"
printf 'default: the default loading threads (%s here); 1 thread: QUELLBRAND_THREADS=1; 2 cores: taskset -c 0,1\n' \
  "$(n=$(nproc); echo $((n < 16 ? n : 16)))"
printf '/floor: the column before over the floor; RSS: the peak of all those runs against 2 x input + 16 MiB\n\n'
row='%-8s %12s %9s %10s %6s %9s %6s %9s %6s %9s %8s %9s %4s %12s %9s %11s\n'
# shellcheck disable=SC2059
printf "$row" size areas×names "floor ms" "default ms" /floor "1 thread" /floor "2 cores" /floor baseline \
  "RSS MiB" "limit MiB" ok "input bytes" matches "list bytes"
for size in $sizes; do
  read -r areas names <<<"$(size_of "$size")"
  board="$work/boards/$size"
  run_dir="$work/runs/$size"
  make_board "$board" "$(board_options "$areas" "$names" "$size")"
  mkdir -p "$run_dir"
  floors=()
  programs=()
  ones=()
  twos=()
  bases=()
  peak=0
  for i in $(seq 0 "$runs"); do
    measure_floor "$board"
    floor_result=$result
    if [ ${#two_cores[@]} -gt 0 ]; then
      measure_program "$board" "$run_dir" "$program" "" "${two_cores[@]}"
      [ "$i" = 0 ] || twos+=("${result%% *}")
      [ "$i" = 0 ] || { set -- $result; [ "$2" -le "$peak" ] || peak=$2; }
    fi
    if [ -n "$baseline" ]; then
      measure_program "$board" "$run_dir" "$baseline" 1
      [ "$i" = 0 ] || bases+=("${result%% *}")
    fi
    measure_program "$board" "$run_dir" "$program" 1
    [ "$i" = 0 ] || ones+=("${result%% *}")
    [ "$i" = 0 ] || { set -- $result; [ "$2" -le "$peak" ] || peak=$2; }
    # The default run last, so that its list is the one looked at below.
    measure_program "$board" "$run_dir"
    [ "$i" = 0 ] && continue
    floors+=("${floor_result%% *}")
    set -- $result
    programs+=("$1")
    [ "$2" -le "$peak" ] || peak=$2
  done
  bytes=$(cat "$board/CONFIG.RA" "$board/FILES.RA" "$board"/Idx/* | wc -c)
  records[$size]=$(($(cat "$board"/Idx/* | wc -c) / 41))
  matches=$(tail -c 64 "$run_dir/VESTORN.LST" | tr -d '\r' | awk '/ Duplicates Found$/ { print $1 }')
  list_bytes=$(wc -c <"$run_dir/VESTORN.LST")
  floor_ms[$size]=$(printf '%s\n' "${floors[@]}" | median)
  program_ms[$size]=$(printf '%s\n' "${programs[@]}" | median)
  one_ms[$size]=$(printf '%s\n' "${ones[@]}" | median)
  two_ms[$size]=""
  [ ${#twos[@]} -eq 0 ] || two_ms[$size]=$(printf '%s\n' "${twos[@]}" | median)
  base_ms[$size]=""
  [ ${#bases[@]} -eq 0 ] || base_ms[$size]=$(printf '%s\n' "${bases[@]}" | median)
  ratio[$size]=$(over "${program_ms[$size]}" "${floor_ms[$size]}")
  one_ratio[$size]=$(over "${one_ms[$size]}" "${floor_ms[$size]}")
  two_ratio[$size]=$(over "${two_ms[$size]}" "${floor_ms[$size]}")
  rss_kib[$size]=$peak
  input_bytes[$size]=$bytes
  limit_kib=$(((2 * bytes) / 1024 + 16 * 1024))
  rss_ok=yes
  [ "$peak" -le "$limit_kib" ] || rss_ok=NO
  # shellcheck disable=SC2059
  printf "$row" "$size" "$areas×$names" "$(ms "${floor_ms[$size]}")" "$(ms "${program_ms[$size]}")" "${ratio[$size]}" \
    "$(ms "${one_ms[$size]}")" "${one_ratio[$size]}" \
    "${two_ms[$size]:+$(ms "${two_ms[$size]}")}" "${two_ratio[$size]}" \
    "${base_ms[$size]:+$(ms "${base_ms[$size]}")}" "$(mib "$peak")" "$(mib "$limit_kib")" "$rss_ok" \
    "$bytes" "${matches:-none}" "$list_bytes"
  if [ "$phases" = 1 ]; then
    measure_phases "$board" "$run_dir/phases"
    phase_of[$size]=$phase_summary
  fi
done

# The phases, from runs of their own: the median of each phase's milliseconds
# and of those runs' wall time.
if [ "$phases" = 1 ]; then
  shown=0
  for size in $sizes; do
    [ -n "${phase_of[$size]:-}" ] || continue
    if [ "$shown" = 0 ]; then
      printf '\nPhases (QUELLBRAND_PHASES=1, default threads): median ms of %d runs, apart from the timed ones\n' \
        "$phase_runs"
      shown=1
    fi
    # shellcheck disable=SC2086
    set -- ${phase_of[$size]}
    line=$(printf '%-8s' "$size")
    while [ $# -gt 2 ]; do
      line+=$(printf '  %s %s' "$1" "$(awk -v v="$2" 'BEGIN { printf "%.3f", v }')")
      shift 2
    done
    # The last pair is the runs' wall time, in microseconds.
    line+=$(printf '  (wall %s)' "$(awk -v us="$2" 'BEGIN { printf "%.3f", us / 1000 }')")
    echo "$line"
  done
fi

# The large board in a real 80 x 25 terminal: the display and the key polling,
# against headless runs taken in turn in the same terminal session.
terminal_ratio=""
if [ "$terminal" = 1 ] && [[ " $sizes " == *" large "* ]]; then
  if ! command -v tmux >/dev/null; then
    echo "run-bench: tmux is missing (apt-get install tmux); no terminal run" >&2
  else
    tty_dir="$work/runs/terminal"
    rm -rf "$tty_dir"
    mkdir -p "$tty_dir"
    cat >"$tty_dir/inside.sh" <<EOF
cd "$tty_dir"
export RA="$work/boards/large"
for i in \$(seq 0 $runs); do
  "$measure" --headless --stdout stdout --stderr stderr -- "$program" >>headless.times
  "$measure" --stdout stdout --stderr tty-stderr -- "$program" >>terminal.times
done
touch done
exec sleep 600
EOF
    socket="qb-bench-$$"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s bench "bash $tty_dir/inside.sh"
    waited=0
    while [ ! -e "$tty_dir/done" ] && [ "$waited" -lt 3000 ]; do sleep 0.2; waited=$((waited + 1)); done
    pane=$(tmux -L "$socket" display -p -t bench '#{pane_width} x #{pane_height}' 2>/dev/null || echo "?")
    tmux -L "$socket" capture-pane -p -t bench >"$tty_dir/screen.txt" 2>/dev/null || true
    # Only the server started above, on its own socket.
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    if [ ! -e "$tty_dir/done" ]; then
      echo "run-bench: the terminal run did not finish in 10 minutes" >&2
    else
      # The first pair is the warm-up.
      grep -q '[^[:space:]]' "$tty_dir/screen.txt" || echo "run-bench: the terminal shows no status screen" >&2
      tty_headless=$(tail -n +2 "$tty_dir/headless.times" | awk '{ print $1 }' | median)
      tty_terminal=$(tail -n +2 "$tty_dir/terminal.times" | awk '{ print $1 }' | median)
      tty_rss=$(tail -n +2 "$tty_dir/terminal.times" | awk '$2 > m { m = $2 } END { print m }')
      terminal_ratio=$(awk -v t="$tty_terminal" -v h="$tty_headless" 'BEGIN { printf "%.2f", t / h }')
      printf '\nlarge in a tmux terminal of %s: %s ms, headless in the same session %s ms, ratio %s, RSS %s MiB\n' \
        "$pane" "$(ms "$tty_terminal")" "$(ms "$tty_headless")" "$terminal_ratio" "$(mib "$tty_rss")"
      echo "last screen (tmux capture):"
      sed 's/^/  | /' "$tty_dir/screen.txt"
    fi
  fi
fi

# The targets. Informational only: a benchmark never fails a build.
verdict() { if [ "$1" = 1 ]; then echo "met   "; else echo "MISSED"; fi; }
echo
echo "Targets:"
for size in $sizes; do
  [ -n "${program_ms[$size]:-}" ] || continue
  p=${program_ms[$size]}
  f=${floor_ms[$size]}
  case "$size" in
    large | double | wide | lone)
      most=1.0
      [ "$size" != lone ] || most=1.5
      ok=$(awk -v r="${ratio[$size]}" -v m="$most" 'BEGIN { print (r <= m) }')
      echo "  $(verdict "$ok") $size: program / floor = ${ratio[$size]} with the default threads (at most $most)"
      if [ -n "${two_ratio[$size]}" ]; then
        ok=$(awk -v r="${two_ratio[$size]}" 'BEGIN { print (r <= 2) }')
        echo "  $(verdict "$ok") $size: program / floor = ${two_ratio[$size]} on two cores (at most 2.0)"
      fi
      ok=$(awk -v r="${one_ratio[$size]}" 'BEGIN { print (r <= 2.5) }')
      echo "  $(verdict "$ok") $size: program / floor = ${one_ratio[$size]} with one thread (at most 2.5)"
      ;;
    medium)
      ok=$(awk -v r="${ratio[$size]}" 'BEGIN { print (r <= 3) }')
      echo "  $(verdict "$ok") $size: program / floor = ${ratio[$size]} with the default threads (at most 3)"
      ;;
    twin | crowd | overflow)
      if [ -n "${program_ms[large]:-}" ]; then
        per=$(awk -v p="$p" -v r="${records[$size]}" 'BEGIN { printf "%.1f", p * 1000 / r }')
        large_per=$(awk -v p="${program_ms[large]}" -v r="${records[large]}" 'BEGIN { printf "%.1f", p * 1000 / r }')
        ok=$(awk -v a="$per" -v b="$large_per" 'BEGIN { print (a <= 2 * b) }')
        echo "  $(verdict "$ok") $size: $per ns an index record (at most 2 x large's $large_per ns)"
      fi
      ;;
    small)
      limit=$(awk -v s="$startup" -v f="$f" 'BEGIN { print s + 5 * f + 2000 }')
      ok=$(awk -v p="$p" -v l="$limit" 'BEGIN { print (p <= l) }')
      echo "  $(verdict "$ok") $size: $(ms "$p") ms against start-up + 5 x floor + 2 ms = $(ms "$limit") ms"
      ;;
  esac
  if [ -n "${base_ms[$size]}" ]; then
    # Runs of the same program spread by a few per cent on a quiet machine.
    ok=$(awk -v o="${one_ms[$size]}" -v b="${base_ms[$size]}" 'BEGIN { print (o <= 1.05 * b) }')
    echo "  $(verdict "$ok") $size: 1 thread $(ms "${one_ms[$size]}") ms against the baseline's $(ms "${base_ms[$size]}") ms (at most 5 % more)"
  fi
  limit_kib=$(((2 * ${input_bytes[$size]}) / 1024 + 16 * 1024))
  ok=$((${rss_kib[$size]} <= limit_kib))
  echo "  $(verdict "$ok") $size: peak RSS $(mib "${rss_kib[$size]}") MiB (at most 2 x input + 16 MiB = $(mib "$limit_kib") MiB)"
done
if [ -n "${program_ms[large]:-}" ] && [ -n "${program_ms[double]:-}" ]; then
  growth=$(awk -v d="${program_ms[double]}" -v l="${program_ms[large]}" 'BEGIN { printf "%.2f", d / l }')
  ok=$(awk -v g="$growth" 'BEGIN { print (g < 4) }')
  echo "  $(verdict "$ok") twice the areas (2000 x 1000 against 1000 x 1000): time x $growth (under 4; 2 is linear)"
fi
if [ -n "$terminal_ratio" ]; then
  ok=$(awk -v r="$terminal_ratio" 'BEGIN { print (r <= 1.1) }')
  echo "  $(verdict "$ok") large in a terminal: $terminal_ratio x headless (at most 1.1)"
fi
