#!/usr/bin/env bash
# Redraws docs/screen.png, the status screen in the manual: runs quellbrand on a
# made-up board in a detached 80x25 tmux pane, captures the pane with its
# colours while the scan is under way, turns the capture into an HTML page of
# fixed cells and photographs that with headless chromium.
#
#   docs/render-screen.sh [OUTPUT.png]        (default: docs/screen.png)
#
# Needs a default build (cmake --workflow --preset test), tmux, python3 and
# chromium (apt-get install chromium). DELAY (seconds, default 2) sets when the
# pane is captured; NAMES (default 3000) the index entries of each area.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$src/build/default}
out=${1:-$src/docs/screen.png}
delay=${DELAY:-2}
names=${NAMES:-3000}

for tool in tmux python3 chromium; do
  command -v "$tool" >/dev/null || { echo "render-screen: $tool is missing" >&2; exit 1; }
done
for binary in "$build/quellbrand" "$build/tools/quellbrand-mkboard"; do
  [ -x "$binary" ] || { echo "render-screen: build $binary first" >&2; exit 1; }
done

work=$(mktemp -d)
socket=quellbrand-screen-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# A board with the area names of a typical file base. Every area holds its own
# run of names plus a few that several areas share, so the scan finds duplicates
# from the start and runs long enough to be caught in the middle.
{
  echo "# made by docs/render-screen.sh"
  area=0
  for name in "New Uploads" "DOS Utilities" "Archivers" "Communications" "BBS Doors" \
              "Games" "Graphics" "Programming" "Business" "Text Files" "Music" "Node Lists"; do
    area=$((area + 1))
    echo "area $name"
    prefix=$(printf 'A%02d' "$area")
    for ((i = 1; i <= names; i += 10)); do
      line="file"
      for ((j = i; j < i + 10 && j <= names; j++)); do line+=" $(printf '%s%05d.ZIP' "$prefix" "$j")"; done
      echo "$line"
    done
    echo "file README.TXT SETUP.EXE NODELIST.Z$((area % 4)) BBSLIST.TXT FILE_ID.DIZ"
  done
} >"$work/board.txt"
"$build/tools/quellbrand-mkboard" "$work/board.txt" "$work/board" >/dev/null

mkdir "$work/run"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$work/run' && LANG=C.UTF-8 RA='$work/board' '$build/quellbrand'; sleep 600"
tmux -L "$socket" set-option -g status off >/dev/null
tmux -L "$socket" resize-window -x 80 -y 25 >/dev/null 2>&1 || true
sleep "$delay"
tmux -L "$socket" capture-pane -e -N -p >"$work/screen.ans"
tmux -L "$socket" kill-server
grep -q 'Quellbrand v2.00' "$work/screen.ans" && grep -q 'Current File' "$work/screen.ans" ||
  { echo "render-screen: the pane does not show the status screen:" >&2; cat "$work/screen.ans" >&2; exit 1; }

size=$(python3 "$src/docs/ansi_to_html.py" "$work/screen.ans" "$work/screen.html" 80 25)
flags=(--headless --disable-gpu --hide-scrollbars --screenshot="$out" --window-size="${size/x/,}")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
chromium "${flags[@]}" "file://$work/screen.html" >/dev/null 2>&1
echo "wrote $out"
