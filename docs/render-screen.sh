#!/usr/bin/env bash
# Redraws docs/screen.png, the status screen in the manual: runs quellbrand on a
# made-up board in a detached 80x25 tmux pane, captures the pane with its
# colours while the scan is under way, turns the capture into an HTML page of
# fixed cells and photographs that with headless chromium.
#
#   docs/render-screen.sh [OUTPUT.png]        (default: docs/screen.png)
#
# Needs a default build (cmake --workflow --preset test), tmux, python3 and
# chromium (apt-get install chromium). AREAS (default 10000) and NAMES (default
# 50 an area) set the size of the board.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$src/build/default}
out=${1:-$src/docs/screen.png}
areas=${AREAS:-10000}
names=${NAMES:-50}

for tool in tmux python3 chromium; do
  command -v "$tool" >/dev/null || { echo "render-screen: $tool is missing" >&2; exit 1; }
done
for binary in "$build/quellbrand" "$build/tools/quellbrand-mkboard"; do
  [ -x "$binary" ] || { echo "render-screen: build $binary first" >&2; exit 1; }
done

work=$(mktemp -d)
socket=quellbrand-screen-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A board of many areas with the names of a typical file base, big enough that
# the scan is still under way when the pane is captured. Every area holds its
# own names and a few from a shared pool, so duplicates turn up from the start.
python3 - "$areas" "$names" >"$work/board.txt" <<'BOARD'
import random, sys
areas, names = int(sys.argv[1]), int(sys.argv[2])
kinds = [("Uploads", "UPL"), ("DOS Utilities", "UTL"), ("Archivers", "ARC"), ("Communications", "COM"),
         ("BBS Doors", "DOR"), ("Games", "GAM"), ("Graphics", "GFX"), ("Programming", "PRG"),
         ("Business", "BIZ"), ("Text Files", "TXT"), ("Music", "MUS"), ("Node Lists", "NOD")]
pool = ["README.TXT", "FILE_ID.DIZ", "SETUP.EXE", "BBSLIST.TXT", "INSTALL.DOC", "ORDER.FRM"]
pool += ["SHR%05d.ZIP" % n for n in range(2000)]
rng = random.Random(1)
print("# made by docs/render-screen.sh")
for a in range(areas):
    kind, tag = kinds[a % len(kinds)]
    volume = a // len(kinds)
    print("area %s%s" % (kind, " %d" % (volume + 1) if volume else ""))
    own = ["%s%05d.ZIP" % (tag, volume * names + n) for n in range(names - 5)]
    print("file " + " ".join(own + rng.sample(pool, 5)))
BOARD
"$build/tools/quellbrand-mkboard" "$work/board.txt" "$work/board" >/dev/null

mkdir "$work/run"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work/run' && LANG=C.UTF-8 RA='$work/board' '$build/quellbrand'; sleep 600"
tmux -L "$socket" set-option -g status off >/dev/null
tmux -L "$socket" resize-window -x 80 -y 25 >/dev/null 2>&1 || true
# Take the first picture with a duplicate count in it while the banner is still
# on row 1: the scan is under way (a finished run has scrolled the banner off).
caught=
for ((try = 0; try < 1000; try++)); do
  tmux -L "$socket" capture-pane -e -N -p >"$work/screen.ans"
  tmux -L "$socket" capture-pane -p >"$work/screen.txt"
  if head -n 1 "$work/screen.txt" | grep -q 'Quellbrand v2.00' &&
     grep -Eq 'Dupes Found   : [0-9]+' "$work/screen.txt"; then
    caught=1
    break
  fi
  sleep 0.02
done
tmux -L "$socket" kill-server
if [ -z "$caught" ]; then
  echo "render-screen: no picture of a scan under way (make the board bigger with AREAS):" >&2
  cat "$work/screen.txt" >&2
  exit 1
fi

size=$(python3 "$src/docs/ansi_to_html.py" "$work/screen.ans" "$work/screen.html" 80 25)
flags=(--headless --disable-gpu --hide-scrollbars --screenshot="$out" --window-size="${size/x/,}")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
chromium "${flags[@]}" "file://$work/screen.html" >/dev/null 2>&1
echo "wrote $out"
