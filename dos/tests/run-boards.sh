#!/usr/bin/env bash
# Runs every board of a table by the DOS build in DOSBox and by the Linux
# build, and compares what they leave: the list byte for byte, the exit
# status (through errorlevel), the console lines and the final screen cell by
# cell. Exits 77 (skipped) when DOSBox, or for a table that types keys Xvfb
# and xdotool, is not installed.
#
#   run-boards.sh TABLE WORKDIR [--beyond]
#
# A table line: DIR BOARD KEYS [SWITCH...]. DIR is the board's directory below
# C:\ (8.3); BOARD a description in boards/ (stored with its indexes below
# C:\DIR unless it names its own database) or generate:OPTIONS for the board
# tool's --generate; KEYS the xdotool key names typed ahead of each DOS run,
# comma-separated, or - for none. The environment names the programs:
# QBRAND_COM, QBTEST_COM, HOLDKEY_COM, QUELLBRAND, MKBOARD, SCREEN_OF_RUN.
set -uo pipefail

table=$1
work=$2
# With --beyond every board is too large for the DOS build (see below).
beyond=false
[ "${3:-}" = --beyond ] && beyond=true
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $*"; exit 77; }
command -v dosbox >/dev/null || skip "dosbox is not installed"
uses_keys=false
grep -v '^#' "$table" | awk 'NF && $3 != "-" { found = 1 } END { exit !found }' && uses_keys=true
if $uses_keys; then
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
fi
for program in QBRAND_COM QBTEST_COM HOLDKEY_COM QUELLBRAND MKBOARD SCREEN_OF_RUN; do
  [ -f "${!program}" ] || { echo "missing: $program=${!program}" >&2; exit 1; }
  printf -v "$program" '%s' "$(realpath "${!program}")"
done

rm -rf "$work"
drive=$work/c
mkdir -p "$drive"
cp "$QBRAND_COM" "$drive/QBRAND.COM"
cp "$QBTEST_COM" "$drive/QBTEST.COM"
cp "$HOLDKEY_COM" "$drive/HOLDKEY.COM"

# RC.BAT writes the exit status of the program run before it to RC.TXT.
{
  for ((code = 255; code >= 1; --code)); do echo "if errorlevel $code goto r$code"; done
  echo "echo 0 >RC.TXT"
  echo "goto end"
  for ((code = 255; code >= 1; --code)); do printf ':r%d\necho %d >RC.TXT\ngoto end\n' "$code" "$code"; done
  echo ":end"
} | sed 's/$/\r/' >"$drive/RC.BAT"

# The Linux codes of the xdotool key names the tables use.
key_codes() {
  local name codes=()
  for name in ${1//,/ }; do
    case $name in
      Escape) codes+=(27) ;;
      Return) codes+=(13) ;;
      ctrl+c) codes+=(3) ;;
      F1) codes+=(0 59) ;;
      F10) codes+=(0 68) ;;
      [a-z0-9]) codes+=("$(printf '%d' "'$name")") ;;
      *) echo "no code for key $name" >&2; exit 1 ;;
    esac
  done
  local IFS=,
  echo "${codes[*]}"
}

dirs=() boards=() keys=() switches=()
while read -r dir board key rest; do
  [[ -z $dir || $dir == \#* ]] && continue
  dirs+=("$dir") boards+=("$board") keys+=("$key") switches+=("$rest")
done <"$table"

# RUN.BAT runs each board twice: QBRAND.COM with its standard output in
# OUT.TXT, then QBTEST.COM for the screen; HOLDKEY.COM holds each run until
# its keys are typed.
{
  echo "@echo off"
  for i in "${!dirs[@]}"; do
    dir=${dirs[$i]} key=${keys[$i]} rest=${switches[$i]}
    mkdir -p "$drive/$dir"/{DOSRUN,DOSSCR,LINUX,LINSCR}
    hold=""
    [ "$key" != - ] && hold="C:\\HOLDKEY.COM $(tr ',' '\n' <<<"$key" | wc -l)"
    echo "set RA=C:\\$dir"
    echo "cd \\$dir\\DOSRUN"
    [ -n "$hold" ] && echo "$hold C:\\$dir\\HOLD1.TXT"
    echo "C:\\QBRAND.COM $rest >OUT.TXT"
    echo "call C:\\RC.BAT"
    echo "cd \\$dir\\DOSSCR"
    [ -n "$hold" ] && echo "$hold C:\\$dir\\HOLD2.TXT"
    echo "cls"
    echo "C:\\QBTEST.COM $rest"
    echo "call C:\\RC.BAT"
  done
  echo "cd \\"
} | sed 's/$/\r/' >"$drive/RUN.BAT"

# The boards, written by the board tool with their indexes below C:\DIR.
for i in "${!dirs[@]}"; do
  dir=${dirs[$i]} board=${boards[$i]}
  if [[ $board == generate:* ]]; then
    QUELLBRAND_DRIVE_C=$drive "$MKBOARD" --generate "${board#generate:},database=C:\\$dir" "$drive/$dir" 2>>"$work/boards.log"
  else
    description=$here/boards/$board
    { grep -q '^database' "$description" || echo "database C:\\$dir"; cat "$description"; } |
      QUELLBRAND_DRIVE_C=$drive "$MKBOARD" - "$drive/$dir" 2>>"$work/boards.log"
  fi || { cat "$work/boards.log" >&2; echo "the board tool failed on $board" >&2; exit 1; }
done

cat >"$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
memsize=16
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$drive"
c:
call RUN.BAT
exit
CONF

# DOSBox for the whole table in one session; under Xvfb when keys are typed.
export SDL_AUDIODRIVER=dummy
if ! $uses_keys; then
  SDL_VIDEODRIVER=dummy timeout 240 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1
  dosbox_status=$?
else
  # Xvfb names its display once it listens; one that then does not answer
  # (its number taken meanwhile) is started again. -noreset: a server that
  # resets when its last client leaves refuses the next one meanwhile.
  xvfb=""
  trap 'kill $xvfb 2>/dev/null' EXIT
  for ((tries = 0; tries < 3; ++tries)); do
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset >>"$work/xvfb.log" 2>&1 &
    xvfb=$!
    display=""
    read -r -t 30 -u "$display_fd" display
    exec {display_fd}>&-
    export DISPLAY=:$display
    [ -n "$display" ] && xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    xvfb=""
  done
  [ -n "$xvfb" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  timeout 240 dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
  dosbox=$!
  # Each hold of HOLDKEY.COM makes its file when it starts to wait; the
  # keys go in then, and it lets the run start once they are all waiting.
  for i in "${!dirs[@]}"; do
    [ "${keys[$i]}" = - ] && continue
    for hold in HOLD1 HOLD2; do
      for ((tries = 0; tries < 600; ++tries)); do
        [ -e "$drive/${dirs[$i]}/$hold.TXT" ] && break
        kill -0 $dosbox 2>/dev/null || break
        sleep 0.1
      done
      window=$(xdotool search --onlyvisible --class dosbox | tail -1)
      xdotool windowfocus --sync "$window" key --delay 30 ${keys[$i]//,/ }
    done
  done
  wait $dosbox
  dosbox_status=$?
fi
failed=0
[ $dosbox_status -eq 0 ] || { echo "dosbox ended with status $dosbox_status (124: timed out)"; failed=1; }

# What the DOS lines say with the drive's paths as the Linux build shows them,
# LF line ends and no empty lines (a headless Linux run writes none).
dos_console() {
  [ -f "$1" ] || return 0
  sed -e 's/\r$//' -e '/^$/d' -e "s|C:\\\\|$drive/|g" -e 's|\\|/|g' "$1"
}
rc_of() { tr -d ' \r\n' <"$1" 2>/dev/null || echo missing; }
same_file() { # both missing, or the same bytes
  if [ -e "$1" ] || [ -e "$2" ]; then cmp -s "$1" "$2"; fi
}

for i in "${!dirs[@]}"; do
  dir=${dirs[$i]} key=${keys[$i]}
  read -r -a words <<<"${switches[$i]}"
  base=$drive/$dir
  if $beyond; then
    # Beyond the DOS build's memory: 203 and its report line, and the list as
    # last written, without a footer, each line the start of the Linux line.
    (
      cd "$base/LINUX" &&
        RA="C:\\$dir" "$QUELLBRAND" --no-screen --drive=C="$drive" "${words[@]}" >OUT.TXT 2>ERR.TXT
      echo $? >RC.TXT
    )
    problems=()
    for run in DOSRUN DOSSCR; do
      [ "$(rc_of "$base/$run/RC.TXT")" = 203 ] || problems+=("$run: exit status $(rc_of "$base/$run/RC.TXT"), not 203")
    done
    grep -Eqx 'Runtime error 203 at .+\.' <(dos_console "$base/DOSRUN/OUT.TXT") ||
      problems+=("no report line of code 203: $(head -c 200 "$base/DOSRUN/OUT.TXT")")
    [ "$(rc_of "$base/LINUX/RC.TXT")" = 0 ] || problems+=("the Linux build ended with $(rc_of "$base/LINUX/RC.TXT")")
    awk '{ sub(/\r$/, "") }
         NR == FNR { linux[FNR] = $0; next }
         /Duplicates Found/ { print "the DOS list has a footer"; bad = 1 }
         substr(linux[FNR], 1, length($0)) != $0 { print "DOS list line " FNR " is no start of the Linux line"; bad = 1; exit }
         END { exit bad }' "$base/LINUX/VESTORN.LST" "$base/DOSRUN/VESTORN.LST" >"$base/list-check.txt" ||
      problems+=("$(head -1 "$base/list-check.txt")")
    if [ ${#problems[@]} -eq 0 ]; then
      echo "ok    $dir (203, $(grep -c . "$base/DOSRUN/VESTORN.LST") list lines as far as it came)"
    else
      failed=1
      echo "FAIL  $dir (${boards[$i]}, beyond the DOS build's memory)"
      printf '      %s\n' "${problems[@]}"
    fi
    continue
  fi
  codes=-
  [ "$key" != - ] && codes=$(key_codes "$key")
  problems=()
  # The screen run reaches the drive through a link named C:, so that its
  # paths (on the screen) are as long as the DOS build's.
  ln -sfn "$drive" "$base/LINSCR/C:"
  (
    cd "$base/LINSCR" &&
      RA="C:\\$dir" "$SCREEN_OF_RUN" "$base/DOSSCR/SCREEN.BIN" "$codes" --drive=C=C: "${words[@]}"
  ) >"$base/screen-diff.txt" 2>&1 || problems+=("screen differs: $base/screen-diff.txt")
  if [ "$key" = - ]; then
    (
      cd "$base/LINUX" &&
        RA="C:\\$dir" "$QUELLBRAND" --no-screen --drive=C="$drive" "${words[@]}" >OUT.TXT 2>ERR.TXT
      echo $? >RC.TXT
    )
    linux=$base/LINUX
    cat "$linux/ERR.TXT" "$linux/OUT.TXT" >"$base/linux-console.txt"
  else
    # Typed keys reach only the in-process run, whose console lines went to its screen.
    linux=$base/LINSCR
    cp "$base/DOSSCR/SCREEN.BIN.status" "$linux/RC.TXT" 2>/dev/null
    : >"$base/linux-console.txt"
  fi
  dos_console "$base/DOSRUN/OUT.TXT" >"$base/dos-console.txt"
  same_file "$base/DOSRUN/VESTORN.LST" "$linux/VESTORN.LST" || problems+=("lists differ")
  same_file "$base/DOSSCR/VESTORN.LST" "$base/DOSRUN/VESTORN.LST" || problems+=("QBTEST's list differs from QBRAND's")
  [ -e "$base/DOSRUN/VESTORN.\$\$\$" ] && problems+=("VESTORN.\$\$\$ left behind")
  [ -e "$base/DOSRUN/SCREEN.BIN" ] && problems+=("QBRAND.COM wrote SCREEN.BIN")
  [ "$(rc_of "$base/DOSRUN/RC.TXT")" = "$(rc_of "$linux/RC.TXT")" ] ||
    problems+=("exit status DOS $(rc_of "$base/DOSRUN/RC.TXT"), Linux $(rc_of "$linux/RC.TXT")")
  [ "$(rc_of "$base/DOSSCR/RC.TXT")" = "$(rc_of "$base/DOSRUN/RC.TXT")" ] ||
    problems+=("exit status of QBTEST $(rc_of "$base/DOSSCR/RC.TXT")")
  cmp -s "$base/dos-console.txt" "$base/linux-console.txt" ||
    problems+=("console lines differ: $(diff "$base/dos-console.txt" "$base/linux-console.txt" | head -6 | tr '\n' '|')")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok    $dir ($key ${switches[$i]})"
  else
    failed=1
    echo "FAIL  $dir (${boards[$i]}, keys $key, switches '${switches[$i]}')"
    printf '      %s\n' "${problems[@]}"
    sed 's/^/      /' "$base/screen-diff.txt" | head -20
  fi
done
exit $failed
