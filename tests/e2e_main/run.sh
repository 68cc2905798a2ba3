#!/usr/bin/env bash
# The real program on an X server of its own: it starts in a machine and
# program folder of this run, a second copy ends at once with 0, Ctrl+Q
# closes it with 0, and the settings file then holds its default size and
# the centred place.
# Arguments: the built program, the program folder laid out by the build.
set -euo pipefail

program=$1
layout=$2

root=$(mktemp -d /tmp/velmora-e2e-XXXXXX)
xpid=""
apid=""
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do
  [ -s "$root/display" ] && break
  sleep 0.1
done
[ -s "$root/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '\n' <"$root/display")"

mkdir -p "$root/program" "$root/machine" "$root/session" "$root/runtime"
chmod 700 "$root/runtime"
cp "$program" "$root/program/Velmora"
cp "$layout/Velmora.ini" "$root/program/"
cp -r "$layout/localization" "$layout/help" "$root/program/"
mkdir -p "$root/program/history"
export VELMORA_MACHINE="$root/machine" VELMORA_SESSION="$root/session" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=xcb

"$root/program/Velmora" &
apid=$!
window=""
for _ in $(seq 150); do
  window=$(xdotool search --all --pid "$apid" --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$apid" 2>/dev/null || fail "the program ended before its window showed"
  sleep 0.2
done
[ -n "$window" ] || fail "no window titled Velmora"

# The second copy finds the first one's window and ends without a window.
set +e
timeout 20 "$root/program/Velmora"
second=$?
set -e
[ "$second" -eq 0 ] || fail "the second copy ended with $second"
kill -0 "$apid" 2>/dev/null || fail "the first copy ended with the second"

# Without a window manager the window has the keyboard only when given it;
# its shortcuts work only then.
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null
# The window may be gone before the keys are released.
xdotool key --window "$window" ctrl+q 2>/dev/null || true
for _ in $(seq 100); do
  kill -0 "$apid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$apid" 2>/dev/null; then
  fail "Ctrl+Q did not end the program"
fi
set +e
wait "$apid"
code=$?
set -e
apid=""
[ "$code" -eq 0 ] || fail "the program ended with $code"

# Key lines are followed by their value lines; comments stay.
value() { awk -v key="$1" '{ sub(/\r$/, "") } found { print; exit } $0 == key { found = 1 }' "$root/program/Velmora.ini"; }
width=$(value Width)
height=$(value Height)
top=$(value Top)
left=$(value Left)
[ "$width" = 741 ] || fail "Width $width"
[ "$height" = 528 ] || fail "Height $height"
# Centred on the 1280 x 1024 screen, give or take a pixel of rounding.
[ "$left" -ge 268 ] && [ "$left" -le 270 ] || fail "Left $left"
[ "$top" -ge 247 ] && [ "$top" -le 249 ] || fail "Top $top"
grep -q '^;' "$root/program/Velmora.ini" || fail "the comments are gone"
echo "e2e_main: passed (window $window, ${width}x${height} at $left,$top)"
