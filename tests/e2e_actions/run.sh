# The real program on Xvfb in a machine and program folder of its own:
# Apply through a click (OK, then No), the System configuration tool started
# from the utilities page, the registry and the history read back, Ctrl+Q.
# Arguments: the Velmora executable, the probe, the built program folder.
set -u
velmora=$1
probe=$2
built=$3

root=$(mktemp -d)
server=
program=
cleanup() {
  [ -n "$program" ] && kill -9 "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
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
cp "$built/Velmora.ini" "$folder/"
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

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 2>/dev/null)
server=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display

VELMORA_SESSION=$root/session XDG_RUNTIME_DIR=$root/runtime QT_QPA_PLATFORM=xcb "$folder/Velmora" 2>/dev/null &
program=$!

# The program's visible windows other than its main window, newest last.
boxes() {
  xdotool search --all --onlyvisible --pid "$program" --name . 2>/dev/null | grep -vx "$main"
}
wait_for_box() {
  for _ in $(seq 100); do
    box=$(boxes | tail -n 1)
    [ -n "$box" ] && sleep 0.3 && return 0
    sleep 0.1
  done
  return 1
}

main=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" --name '^Velmora$' | head -n 1)
[ -n "$main" ] || fail "the main window did not appear"
sleep 0.5

xdotool mousemove --window "$main" $apply_at click 1
wait_for_box || fail "no question before Apply"
xdotool windowfocus --sync "$box" key Return
sleep 0.5
wait_for_box || fail "no restart question after Apply"
xdotool windowfocus --sync "$box" key Escape
sleep 0.5
[ -z "$(boxes)" ] || fail "a box is still open after No"
kill -0 "$program" 2>/dev/null || fail "the program ended after No"
[ ! -e "$VELMORA_MACHINE/restarts.log" ] || fail "a restart was recorded after No"

xdotool mousemove --window "$main" $node_at click 1
sleep 0.5
xdotool mousemove --window "$main" $tool_at click 1
for _ in $(seq 50); do
  [ -s "$root/started.txt" ] && break
  sleep 0.1
done
[ "$(cat "$root/started.txt" 2>/dev/null)" = "msconfig " ] || fail "the tool was not started: $(cat "$root/started.txt" 2>/dev/null)"
[ -z "$(boxes)" ] || fail "a box came with the tool's start"

# A menu delay that was not set goes in as 1; nothing else changes on a
# machine that holds none of the settings.
after=$(probe settings) || fail "the probe cannot read the settings after Apply"
expected=$(echo "$before" | sed 's/^MenuShowDelay=.*/MenuShowDelay=1/')
[ "$after" = "$expected" ] || fail "the registry after Apply: $(diff <(echo "$expected") <(echo "$after"))"
[ "$(probe history)" = "1 1" ] || fail "the history after Apply: $(probe history)"

xdotool windowfocus --sync "$main" key ctrl+q
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
wait "$program"
code=$?
program=
[ "$code" -eq 0 ] || fail "Ctrl+Q ended the program with $code"
echo "e2e_actions: passed"
