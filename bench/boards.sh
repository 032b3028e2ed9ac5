# The benchmark boards, shared by run-bench.sh and profile.sh (sourced; needs
# $board_tool, the path of bench_board).

# name  areas  names an area
size_of() {
  case "$1" in
    small) echo "20 200" ;;
    medium) echo "200 1000" ;;
    large) echo "1000 1000" ;;
    wide) echo "4000 100" ;;
    double) echo "2000 1000" ;;
    lone) echo "20000 1" ;;
    twin) echo "2 20000" ;;
    crowd) echo "500 200" ;;
    overflow) echo "2 46341" ;;
    *) echo "run-bench: unknown size $1" >&2; exit 2 ;;
  esac
}

# A tenth of the names also in 1 to 5 other areas, three README-like names in
# nearly every area, some unused slots and empty entries.
# twin and overflow: one name in both areas, NAMES times each; crowd: the same
# NAMES names in every area; lone: one name an area, its own but for ten
# names in two areas each.
board_options() {
  case "${3:-}" in
    lone) echo "areas=$1,lone=1" ;;
    twin | overflow) echo "areas=$1,copies=$2" ;;
    crowd) echo "areas=$1,names=$2,same=1" ;;
    *) echo "areas=$1,names=$2,dupes=0.10,seed=1,common=0.95" ;;
  esac
}

make_board() {
  local dir=$1 options=$2
  if [ -f "$dir/.options" ] && [ "$(cat "$dir/.options")" = "$options" ]; then return; fi
  rm -rf "$dir"
  "$board_tool" "$options" "$dir" >/dev/null
  echo "$options" >"$dir/.options"
}

