#!/usr/bin/env bash
# The main window's menu bar from the keyboard, in the real program on an X
# server of its own with openbox as window manager:
# - F10 then Down opens the first menu, under its title;
# - Esc closes it and leaves its title selected, so that Down opens it again;
#   Esc twice leaves the bar;
# - Alt pressed and released alone, then Left and Down, opens the last menu,
#   right of the first; About chosen there with the keyboard opens the About
#   box;
# - the keys are the window's again afterwards: Ctrl+Q ends the program.
# Arguments: the built program, the program folder laid out by the build.
set -euo pipefail

source "$(dirname "$0")/common.sh" "$1" "$2"

# A window of the program's on the screen besides the main window: the menu
# open, or "".
popup() { { xdotool search --all --onlyvisible --pid "$apid" --name '' 2>/dev/null || true; } | grep -vx "$window" | head -n 1; }
menu=""
menu_shown() {
  menu=$(popup)
  [ -n "$menu" ] || ended "$apid"
}
menu_gone() { [ -z "$(popup)" ]; }
# Opens a menu with the keys given and waits for it; $1 says how.
open_menu() {
  local how=$1
  shift
  xdotool key --clearmodifiers "$@"
  wait_for "$patience" menu_shown || fail "$how opened no menu"
  [ -n "$menu" ] || fail "the program ended after $how"
}
close_menu() {
  xdotool key --clearmodifiers "$@"
  wait_for "$patience" menu_gone || fail "$* left the menu open"
}

start
timeout 20 xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_for "$patience" focused "$window" || fail "the window did not get the keyboard"
read -r left top _ _ <<<"$(client "$window")"

open_menu "F10 and Down" F10 Down
read -r x y _ _ <<<"$(client "$menu")"
[ "$x" -ge "$left" ] && [ "$x" -lt $((left + 40)) ] && [ "$y" -gt "$top" ] && [ "$y" -lt $((top + 60)) ] ||
  fail "the first menu opened at $x,$y, not under the first title of the window at $left,$top"
close_menu Escape
open_menu "Down after Esc" Down
close_menu Escape Escape

open_menu "Alt, Left and Down" alt Left Down
read -r last _ _ _ <<<"$(client "$menu")"
[ "$last" -gt "$x" ] || fail "the last menu opened at $last, not right of the first at $x"
# Help, What's this?, (a separator), Our products, About.
xdotool key --clearmodifiers Down Down Down Return
about=""
about_shown() {
  about=$(window_of "$apid" '^About Velmora$')
  [ -n "$about" ] || ended "$apid"
}
wait_for "$patience" about_shown || fail "About chosen from the keyboard showed no About box"
[ -n "$about" ] || fail "the program ended after About was chosen"
press "$about" Escape
about_gone() { [ -z "$(window_of "$apid" '^About Velmora$')" ]; }
wait_for "$patience" about_gone || fail "Esc left the About box open"

quit
echo "e2e_menus: passed"
