#!/usr/bin/env bash
# The help viewer of the real program on an X server of its own with openbox
# as window manager: F1 opens it with its outer frame at the screen's
# top-left corner, 800 x 600, its title bar on the screen; moved away through
# the window manager, it is back at the corner after a link between topics,
# after another F1, and after it was closed and F1 opened it afresh.
# Arguments: the built program, the program folder laid out by the build.
set -euo pipefail

source "$(dirname "$0")/common.sh" "$1" "$2"

viewer=""
viewer_shown() {
  viewer=$(window_of "$apid" '^ZoltHelp$')
  [ -n "$viewer" ] || ended "$apid"
}
at_corner() { [ "$(frame "$viewer")" = "0 0 800 600" ]; }

# Opens the viewer with F1 in the main window and waits for it at the corner.
open_viewer() {
  press "$window" F1
  wait_for "$patience" viewer_shown || fail "$1: F1 showed no viewer"
  [ -n "$viewer" ] || fail "$1: the program ended"
  wait_for "$patience" at_corner || fail "$1: the viewer's frame is at $(frame "$viewer"), not 0 0 800 600"
  local top
  read -r _ _ top _ <<<"$(extents "$viewer")"
  [ "$top" -gt 0 ] || fail "$1: the viewer has no title bar"
  [ "$(client "$viewer" | cut -d' ' -f2)" = "$top" ] || fail "$1: the client area is not below the title bar"
}

# Moves the viewer off the corner through the window manager, as the user
# would drag it; where the frame lands depends on how the window asks to be
# placed, so any place well off the corner will do.
moved() {
  local f
  f=$(frame "$viewer")
  [ -n "$f" ] || return 1
  # shellcheck disable=SC2086
  set -- $f
  [ "$1" -ge 100 ] && [ "$2" -ge 100 ]
}
move_away() {
  move_frame "$viewer" 200 150
  wait_for "$patience" moved || fail "$1: the viewer did not move, its frame is at $(frame "$viewer")"
}

start
open_viewer "first F1"

# A link of the contents: the page takes the keyboard focus by a click on it,
# Tab selects its first link and Return follows it.
move_away "before the link"
xdotool mousemove --window "$viewer" 700 500 click 1
xdotool key --clearmodifiers Tab Return
wait_for "$patience" at_corner || fail "after a link the viewer's frame is at $(frame "$viewer")"

move_away "before the second F1"
open_viewer "second F1"

# The window manager's close (Alt+F4) hides the viewer; the next F1 opens it
# afresh.
timeout 20 xdotool windowactivate --sync "$viewer" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
hidden() { [ -z "$(window_of "$apid" '^ZoltHelp$')" ]; }
wait_for "$patience" hidden || fail "alt+F4 left the viewer on the screen"
open_viewer "F1 after the viewer was closed"

quit
echo "e2e_help_geometry: passed"
