#!/usr/bin/env bash
# The real program on an X server of its own with openbox as window manager,
# in a machine and program folder of this run:
# - with no stored place it opens at its default size, centred on the screen;
# - five times in a row it is moved and resized through the window manager,
#   closed with Ctrl+Q and started again, and opens with the outer frame it
#   was left with, which the settings file holds;
# - a stored place and size far past the screen open as the whole screen;
# - without "Width" in the settings file, Ctrl+Q shows the failure and the
#   program still ends with 0.
# Arguments: the built program, the program folder laid out by the build.
set -euo pipefail

source "$(dirname "$0")/common.sh" "$1" "$2"

ini="$root/program/Velmora.ini"
# Key lines are followed by their value lines; comments stay.
value() { awk -v key="$1" '{ sub(/\r$/, "") } found { print; exit } $0 == key { found = 1 }' "$ini"; }
stored() { echo "$(value Left) $(value Top) $(value Width) $(value Height)"; }

# The frame equals $1.
frame_is() { [ "$(frame "$window")" = "$1" ]; }
# The frame is the default size, centred on the 1280 x 1024 screen within a
# pixel or two.
centred() {
  local f
  f=$(frame "$window")
  [ -n "$f" ] || return 1
  # shellcheck disable=SC2086
  set -- $f
  [ "$3 $4" = "741 528" ] || return 1
  local dx=$(($1 * 2 + $3 - 1280)) dy=$(($2 * 2 + $4 - 1024))
  [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}

start
wait_for "$patience" centred || fail "not opened centred at 741 x 528: frame $(frame "$window")"
left_at=$(frame "$window")
quit
[ "$(stored)" = "$left_at" ] || fail "stored $(stored), left at $left_at"

# Each run leaves the window at another place and size within the screen.
moves=("100 60 800 560" "420 300 640 420" "15 640 900 350" "700 90 560 760" "333 222 741 528")
for run in 0 1 2 3 4; do
  start
  wait_for "$patience" frame_is "$left_at" || fail "run $run: opened at $(frame "$window"), left at $left_at"
  # shellcheck disable=SC2086
  set -- ${moves[$run]}
  # The window manager sizes and places the client area, within the same
  # frame extents.
  border=$(extents "$window")
  [ -n "$border" ] || fail "run $run: the window is not framed"
  read -r left right top bottom <<<"$border"
  xdotool windowsize "$window" $(($3 - left - right)) $(($4 - top - bottom))
  xdotool windowmove "$window" $(($1 + left)) $(($2 + top))
  wait_for "$patience" frame_is "$*" || fail "run $run: moved to $(frame "$window"), not $*"
  left_at=$*
  quit
  [ "$(stored)" = "$left_at" ] || fail "run $run: stored $(stored), left at $left_at"
done
start
wait_for "$patience" frame_is "$left_at" || fail "last run: opened at $(frame "$window"), left at $left_at"
quit

# A place and size far past the screen open as the whole screen, and are
# stored so.
for key in Width Height Top Left; do
  awk -v key="$key" '{ line = $0; sub(/\r$/, "", line) } set { print "1000000000\r"; set = 0; next }
                     line == key { set = 1 } { print }' "$ini" >"$root/ini" && mv "$root/ini" "$ini"
done
[ "$(stored)" = "1000000000 1000000000 1000000000 1000000000" ] || fail "settings file not prepared: $(stored)"
start
wait_for "$patience" frame_is "0 0 1280 1024" || fail "a place past the screen opened at $(frame "$window")"
quit
[ "$(stored)" = "0 0 1280 1024" ] || fail "a place past the screen was stored as $(stored)"

# Without the width the close fails, and the window still closes.
awk '{ line = $0; sub(/\r$/, "", line) } line == "Width" { skip = 2 } skip > 0 { skip--; next } { print }' \
  "$ini" >"$root/ini" && mv "$root/ini" "$ini"
[ -z "$(value Width)" ] || fail "the width is still in the settings file"
start
press "$window" ctrl+q
box_shown() {
  box=$(xdotool search --all --onlyvisible --pid "$apid" --name '^Velmora$' 2>/dev/null | grep -vx "$window" | tail -n 1)
  [ -n "$box" ] || ended "$apid"
}
wait_for "$patience" box_shown || fail "no failure box after Ctrl+Q"
[ -n "$box" ] || fail "the program ended without showing the failure"
press "$box" Return
wait_for "$patience" ended "$apid" || fail "the window stayed after the failure was shown"
code=0
wait "$apid" || code=$?
apid=""
[ "$code" -eq 0 ] || fail "the program ended with $code after the failure"
echo "e2e_geometry: passed"
