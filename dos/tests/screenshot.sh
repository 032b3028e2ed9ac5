#!/usr/bin/env bash
# Takes the picture of the DOS program's screen for the README: QBRAND.COM in
# DOSBox under Xvfb on the README's example board, the screen as the run
# leaves it, held there by HOLDKEY.COM while ImageMagick's import takes the
# window.
#
#   dos/tests/screenshot.sh BUILD_DIR OUT.png     (BUILD_DIR: build/default)
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
drive=$work/c
mkdir -p "$drive/REPORTS"
cp "$build/dos/QBRAND.COM" "$build/dos/tests/HOLDKEY.COM" "$drive/"
{ echo 'database C:\RA'; cat "$here/boards/readme.txt"; } |
  QUELLBRAND_DRIVE_C=$drive "$build/tools/quellbrand-mkboard" - "$drive/RA" 2>/dev/null
printf '@echo off\r\ncd \\REPORTS\r\nset RA=C:\\RA\r\ncls\r\nC:\\QBRAND.COM\r\nC:\\HOLDKEY.COM 1 C:\\SHOT.TXT\r\n' >"$drive/SHOT.BAT"
cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[autoexec]
mount c "$drive"
c:
call SHOT.BAT
exit
CONF
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 640x400x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 -u "$display_fd" display
export DISPLAY=:$display SDL_AUDIODRIVER=dummy
timeout 120 dosbox -conf "$work/dosbox.conf" >/dev/null 2>&1 &
dosbox=$!
for ((tries = 0; tries < 600; ++tries)); do
  [ -e "$drive/SHOT.TXT" ] && break
  sleep 0.1
done
window=$(xdotool search --onlyvisible --class dosbox | tail -1)
import -window "$window" "$out"
xdotool windowfocus --sync "$window" key Return
wait $dosbox
