#!/usr/bin/env bash
# Usage: e2e_tray.sh <VelmoraTray> <Velmora> <program folder>
# Starts Xvfb and trayer, installs the launcher and the main program into a
# temporary program folder with blanks in its path, launches Velmora from the
# icon's menu, ends the launcher with Exit, and then starts the launcher where
# there is no notification area.
set -euo pipefail

tray_exe=$1
velmora_exe=$2
program_dir=$3
source "$(dirname "$0")/../support/x11/xserver.sh"

work=$(mktemp -d /tmp/velmora-e2e-tray-XXXXXX)
pids=()
# Processes are asked to end, the X server last.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  [ -n "${velmora_pid:-}" ] && kill -9 "$velmora_pid" 2>/dev/null || true
  stop_x_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/launcher.log" ] && sed 's/^/  launcher: /' "$work/launcher.log" >&2
  for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  on the screen: $window \"$(xdotool getwindowname "$window")\"" >&2
  done
  exit 1
}

start_x_server || fail "no X server could be started"

# xev notes the screen's windows coming and going, a line at a time (into a
# file it would write in blocks); it listens once it has noted a change of
# the root window's name. A server that resets when its last client leaves
# refuses connections meanwhile, so an xev that came then is started again.
watch() {
  stdbuf -oL xev -root -event substructure -event property >>"$work/events" 2>&1 &
  watcher=$!
  pids+=("$watcher")
}
watch
xev_listens() {
  local root
  ended "$watcher" && watch
  root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$root" ] && xdotool set_window --name velmora-test "$root" 2>/dev/null &&
    grep -q PropertyNotify "$work/events"
}
wait_for "$patience" xev_listens || fail "xev did not start: $(cat "$work/events")"

trayer --SetDockType true --edge top --align left --widthtype pixel --width 160 --heighttype pixel \
  --height 24 --transparent false >/dev/null 2>&1 &
tray_host=$!
pids+=("$tray_host")
panel_shown() {
  local panel
  panel=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "panel": ("panel" "trayer").*/\1/p')
  [ -n "$panel" ] && xwininfo -id "$panel" | grep -q 'Map State: IsViewable'
}
wait_for "$patience" panel_shown || fail "trayer did not start"

# The program folder, with the files the main program expects.
folder="$work/Program Files/Velmora"
mkdir -p "$folder/history"
cp "$tray_exe" "$folder/VelmoraTray"
cp "$velmora_exe" "$folder/Velmora"
cp "$program_dir/Velmora.ini" "$program_dir/historylock" "$folder/"
cp -r "$program_dir/localization" "$program_dir/help" "$folder/"
export VELMORA_MACHINE="$work/machine" VELMORA_SESSION="$work/session" QT_QPA_PLATFORM=xcb

# The launcher's icon: its window embedded in trayer's panel.
icon() {
  xwininfo -root -tree | sed -n 's/^ \{6,\}\(0x[0-9a-f]*\) "VelmoraTray": ("VelmoraTray" "VelmoraTray").*/\1/p' | head -1
}
has_icon() { [ -n "$(icon)" ]; }
# Windows of a class and title on the screen.
visible() { xdotool search --onlyvisible --all --class --name "^$1\$" 2>/dev/null | head -1; }
is_visible() { [ -n "$(visible "$1")" ]; }
# The icon's menu: a window of the launcher on the screen other than the icon.
menu_open() {
  local icon_id
  icon_id=$(($(icon)))
  for window in $(xdotool search --onlyvisible --class '^VelmoraTray$' 2>/dev/null); do
    [ "$window" != "$icon_id" ] && return 0
  done
  return 1
}
choose_from_menu() {
  xdotool mousemove --window "$(icon)" 8 8 click 3
  wait_for "$patience" menu_open || fail "the icon's menu did not open"
  xdotool key $1
}

"$folder/VelmoraTray" >"$work/launcher.log" 2>&1 &
launcher=$!
pids+=("$launcher")
wait_for "$patience" has_icon || fail "no icon in the notification area"
# The launcher's 1 x 1 form comes on the screen to be painted once and goes.
form() {
  for window in $(xdotool search --all --class --name '^VelmoraTray$' 2>/dev/null); do
    xwininfo -id "$window" | grep -q 'Width: 1$' && printf '0x%x\n' "$window"
  done
}
hidden_after_paint() {
  local id
  id=$(form)
  [ -n "$id" ] && grep -A1 'UnmapNotify event, serial [0-9]*, synthetic NO' "$work/events" | grep -q "window $id,"
}
wait_for "$patience" hidden_after_paint || fail "the launcher's form did not come and go"

choose_from_menu "Down Return"
wait_for "$patience" is_visible Velmora || fail "Launch Velmora showed no main window"
velmora_window=$(visible Velmora)
velmora_pid=$(xdotool getwindowpid "$velmora_window")
echo "main window $velmora_window of process $velmora_pid"

choose_from_menu "Up Return"
code=0
wait_for "$patience" ended "$launcher" || fail "Exit did not end the launcher"
wait "$launcher" || code=$?
[ "$code" -eq 0 ] || fail "the launcher ended with $code"
has_icon && fail "the icon stays after Exit"
ended "$velmora_pid" && fail "the main program ended with the launcher"
kill -9 "$velmora_pid"
echo "launched Velmora, ended with Exit: code 0, icon gone"

# Without a notification area the launcher shows the error and ends with 0.
{ kill -9 "$tray_host" && wait "$tray_host"; } 2>/dev/null || true
wait_for "$patience" bash -c '! xwininfo -root -tree | grep -q "\"panel\": (\"panel\" \"trayer\")"' || fail "trayer stays"
"$folder/VelmoraTray" >"$work/launcher.log" 2>&1 &
launcher=$!
pids+=("$launcher")
wait_for "$patience" is_visible VelmoraTray || fail "no error box without a notification area"
xdotool windowfocus "$(visible VelmoraTray)"
xdotool key Return
wait_for "$patience" ended "$launcher" || fail "the launcher stays after its error"
code=0
wait "$launcher" || code=$?
[ "$code" -eq 0 ] || fail "the launcher ended with $code after its error"
echo "without a notification area: the error box, then code 0"
