# The real program on Xvfb in a machine and program folder of its own:
# Apply through a click (OK, then No), the System configuration tool started
# from the utilities page, the registry and the history read back, Ctrl+Q.
# Arguments: the Velmora executable, the probe, the built program folder.
set -u
velmora=$1
probe=$2
built=$3
source "$(dirname "$0")/../support/x11/xserver.sh"

root=$(mktemp -d)
program=
cleanup() {
  [ -n "$program" ] && kill -9 "$program" 2>/dev/null
  stop_x_server
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

export VELMORA_MACHINE=$root/machine
folder=$root/program
mkdir -p "$folder/history" "$root/runtime"
chmod 700 "$root/runtime"
cp "$built/Velmora.ini" "$built/historylock" "$folder/"
cp -r "$built/localization" "$built/help" "$folder/"
cp "$velmora" "$folder/Velmora"

# The probe lays the window out offscreen in a session of its own, so that
# it is not taken for a running copy of the program.
probe() {
  VELMORA_SESSION=$root/probe-session QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$root/runtime "$probe" "$@" "$folder" 2>/dev/null
}
place() {
  VELMORA_SESSION=$root/probe-session QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$root/runtime \
    "$probe" place "$folder" "$1" 2>/dev/null
}
before=$(probe settings) || fail "the probe cannot read the settings"

# The tool records its start where the test looks.
tool=$VELMORA_MACHINE/drive_c/WINDOWS/system32/msconfig
printf '#!/bin/sh\necho "msconfig $*" >> "%s"\n' "$root/started.txt" > "$tool"
chmod 755 "$tool"

apply_at=$(place SpeedButton1) || fail "no place for Apply"
node_at=$(place node4) || fail "no place for the utilities node"
tool_at=$(place MSCONFIGSpeedButton) || fail "no place for the tool button"

start_x_server || fail "no X server could be started"

VELMORA_SESSION=$root/session XDG_RUNTIME_DIR=$root/runtime QT_QPA_PLATFORM=xcb "$folder/Velmora" 2>/dev/null &
program=$!

# The program's visible windows other than its main window, newest last.
boxes() {
  xdotool search --all --onlyvisible --pid "$program" --name . 2>/dev/null | grep -vx "$main"
}
box_shown() {
  box=$(boxes | tail -n 1)
  [ -n "$box" ]
}
# Whether window $1 is no longer among the program's boxes.
box_gone() { ! boxes | grep -qx "$1"; }
no_boxes() { [ -z "$(boxes)" ]; }
main_shown() {
  main=$(window_of "$program" '^Velmora$')
  [ -n "$main" ]
}
# Gives window $1 the keyboard and types the keys $2.
keys_to() {
  wait_for "$patience" focused "$1" || fail "window $1 did not get the keyboard"
  xdotool key "$2"
}

wait_for "$patience" main_shown || fail "the main window did not appear"

xdotool mousemove --window "$main" $apply_at click 1
wait_for "$patience" box_shown || fail "no question before Apply"
question=$box
keys_to "$question" Return
wait_for "$patience" box_gone "$question" || fail "the question stays open after OK"
wait_for "$patience" box_shown || fail "no restart question after Apply"
keys_to "$box" Escape
wait_for "$patience" no_boxes || fail "a box is still open after No"

# The program takes the clicks in turn: the utilities page is shown before the
# tool's button is clicked, and the Apply has ended before either.
xdotool mousemove --window "$main" $node_at click 1
xdotool mousemove --window "$main" $tool_at click 1
wait_for "$patience" test -s "$root/started.txt"
ended "$program" && fail "the program ended after No"
[ ! -e "$VELMORA_MACHINE/restarts.log" ] || fail "a restart was recorded after No"
[ "$(cat "$root/started.txt" 2>/dev/null)" = "msconfig " ] || fail "the tool was not started: $(cat "$root/started.txt" 2>/dev/null)"
[ -z "$(boxes)" ] || fail "a box came with the tool's start"

# A menu delay that was not set goes in as 1; nothing else changes on a
# machine that holds none of the settings.
after=$(probe settings) || fail "the probe cannot read the settings after Apply"
expected=$(echo "$before" | sed 's/^MenuShowDelay=.*/MenuShowDelay=1/')
[ "$after" = "$expected" ] || fail "the registry after Apply: $(diff <(echo "$expected") <(echo "$after"))"
[ "$(probe history)" = "1 1" ] || fail "the history after Apply: $(probe history)"

keys_to "$main" ctrl+q
wait_for "$patience" ended "$program" || fail "Ctrl+Q did not end the program"
wait "$program"
code=$?
program=
[ "$code" -eq 0 ] || fail "Ctrl+Q ended the program with $code"
echo "e2e_actions: passed"
