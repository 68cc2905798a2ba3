# shellcheck shell=bash
# Sourced by the end-to-end runs under a window manager, with the built
# program and the program folder laid out by the build as arguments: an X
# server of the run's own with openbox as window manager, a machine and
# program folder of the run's own, and the outer frames of windows as the
# window manager shows them.

source "$(dirname "${BASH_SOURCE[0]}")/../support/x11/xserver.sh"

root=$(mktemp -d /tmp/velmora-e2e-geometry-XXXXXX)
apid=""
wm=""
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  [ -n "$wm" ] && { kill "$wm" && wait "$wm"; } 2>/dev/null || true
  stop_x_server
  rm -rf "$root"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_x_server || fail "no X server could be started"

mkdir -p "$root/program/history" "$root/machine" "$root/session" "$root/runtime" "$root/config"
chmod 700 "$root/runtime"
cp "$1" "$root/program/Velmora"
cp "$2/Velmora.ini" "$2/historylock" "$root/program/"
cp -r "$2/localization" "$2/help" "$root/program/"
export VELMORA_MACHINE="$root/machine" VELMORA_SESSION="$root/session" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=xcb

# The window manager is up once it names its check window on the root.
XDG_CONFIG_HOME="$root/config" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
wm_running() { ! ended "$wm" && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "$patience" wm_running || fail "openbox did not start"

# The client area of a window: "left top width height", or "" once it is gone.
client() {
  { xwininfo -id "$1" 2>/dev/null || true; } |
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
         END { if (w != "") print x, y, w, h }'
}

# The frame extents the window manager gives a window: "left right top
# bottom", or "" until it has framed it.
extents() { { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= //p' | tr -d ','; }

# The outer frame of a window: "left top width height", or "" while it is
# not framed.
frame() {
  local area border
  area=$(client "$1")
  border=$(extents "$1")
  [ -n "$area" ] && [ -n "$border" ] || return 0
  # shellcheck disable=SC2086
  set -- $area $border
  echo "$(($1 - $5)) $(($2 - $7)) $(($3 + $5 + $6)) $(($4 + $7 + $8))"
}

# Moves the outer frame of a window to $2, $3 through the window manager,
# which places the client area within the same frame extents.
move_frame() {
  local border left top
  border=$(extents "$1")
  [ -n "$border" ] || fail "window $1 is not framed"
  read -r left _ top _ <<<"$border"
  xdotool windowmove "$1" $(($2 + left)) $(($3 + top))
}

# Starts the program and waits for its main window, whose id window holds.
start() {
  "$root/program/Velmora" &
  apid=$!
  shown() {
    window=$(window_of "$apid" '^Velmora$')
    [ -n "$window" ] || ended "$apid"
  }
  wait_for "$patience" shown || fail "no window titled Velmora"
  [ -n "$window" ] || fail "the program ended before its window showed"
}

# Activates window $1 and presses the keys $2 in it.
# The window may be gone before the keys are released.
press() {
  timeout 20 xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers "$2" 2>/dev/null || true
}

# Ctrl+Q, and the program's end with 0.
quit() {
  press "$window" ctrl+q
  wait_for "$patience" ended "$apid" || fail "Ctrl+Q did not end the program"
  local code=0
  wait "$apid" || code=$?
  apid=""
  [ "$code" -eq 0 ] || fail "the program ended with $code"
}
