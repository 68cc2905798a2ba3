#!/usr/bin/env bash
# The real program on an X server of its own: it starts in a machine and
# program folder of this run, a second copy ends at once with 0, Ctrl+Q
# closes it with 0, and the settings file then holds its default size and
# the centred place.
# Arguments: the built program, the program folder laid out by the build.
set -euo pipefail

program=$1
layout=$2
source "$(dirname "$0")/../support/x11/xserver.sh"

root=$(mktemp -d /tmp/velmora-e2e-XXXXXX)
apid=""
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  stop_x_server
  rm -rf "$root"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_x_server || fail "no X server could be started"

mkdir -p "$root/program" "$root/machine" "$root/session"
cp "$program" "$root/program/Velmora"
cp "$layout/Velmora.ini" "$layout/historylock" "$root/program/"
cp -r "$layout/localization" "$layout/help" "$root/program/"
mkdir -p "$root/program/history"
export VELMORA_MACHINE="$root/machine" VELMORA_SESSION="$root/session"
export QT_QPA_PLATFORM=xcb

"$root/program/Velmora" &
apid=$!
# Its window, or its end before the window showed.
shown() {
  window=$(window_of "$apid" '^Velmora$')
  [ -n "$window" ] || ended "$apid"
}
wait_for "$patience" shown || fail "no window titled Velmora"
[ -n "$window" ] || fail "the program ended before its window showed"

# The second copy finds the first one's window and ends without a window.
set +e
timeout 20 "$root/program/Velmora"
second=$?
set -e
[ "$second" -eq 0 ] || fail "the second copy ended with $second"
ended "$apid" && fail "the first copy ended with the second"

# Without a window manager the window has the keyboard only when given it;
# its shortcuts work only then.
wait_for "$patience" focused "$window" || fail "the window did not get the keyboard"
# The window may be gone before the keys are released.
xdotool key --window "$window" ctrl+q 2>/dev/null || true
wait_for "$patience" ended "$apid" || fail "Ctrl+Q did not end the program"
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
