# Sourced by the end-to-end tests: an X server of the test's own, as the C++
# tests start theirs, and waiting for what happens on it.

# Polls a command until it succeeds, at most $1 tenths of a second.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# How long the end-to-end runs wait for a window's answer, in tenths of a
# second. They share the machine with builds and other tests, and on a new
# machine under full load a first start or a window manager's answer has
# taken over half a minute; a step that works ends its wait at once.
patience=1200

# Whether process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# The first window on the screen (viewable: mapped, and every window above it
# too) of process $1 whose title matches the pattern $2, or "".
window_of() { { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; } | head -n 1; }

# Gives window $1 the keyboard; succeeds once the server says it has it.
focused() { xdotool windowfocus "$1" 2>/dev/null && [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }

x_server=""
x_runtime=""

# Xvfb, 1280 x 1024 at the offscreen platform's 96 dpi, on a display that no
# other program answers on: Xvfb chooses one on which it can listen on every
# socket, the abstract one that every process of the machine shares too, and
# writes its number once it accepts clients; a token of this run's, put on the
# root window and read back, tells that the display is this server's.
# -noreset: the short-lived clients that look at the screen would otherwise
# reset it as each one leaves. DISPLAY is exported and x_server holds the
# server's process id. XDG_RUNTIME_DIR is exported too: the programs get a
# private runtime folder (0700), that stop_x_server removes.
start_x_server() {
  local attempt number written token
  x_runtime=$(mktemp -d /tmp/velmora-runtime-XXXXXX) || return 1
  export XDG_RUNTIME_DIR=$x_runtime
  written=$(mktemp /tmp/velmora-display-XXXXXX) || return 1
  token="$$-$RANDOM$RANDOM$RANDOM"
  for attempt in 1 2 3; do
    : >"$written"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$written" >/dev/null 2>&1 &
    x_server=$!
    if wait_for 200 display_written "$written" && ! ended "$x_server"; then
      number=$(head -n 1 "$written")
      export DISPLAY=":$number"
      xprop -root -f VELMORA_TEST_SERVER 8s -set VELMORA_TEST_SERVER "$token" 2>/dev/null || true
      if [ "$(xprop -root VELMORA_TEST_SERVER 2>/dev/null)" = "VELMORA_TEST_SERVER(STRING) = \"$token\"" ]; then
        rm -f "$written"
        return 0
      fi
      unset DISPLAY
    fi
    end_x_server
  done
  rm -f "$written"
  return 1
}

# The server has written its display's number, or has ended.
display_written() { grep -qx '[0-9][0-9]*' "$1" || ended "$x_server"; }

# The server is asked to end, so that it removes its sockets, and the runtime
# folder that start_x_server made goes.
stop_x_server() {
  end_x_server
  if [ -n "$x_runtime" ]; then
    rm -rf "$x_runtime"
    unset XDG_RUNTIME_DIR
    x_runtime=""
  fi
}

end_x_server() {
  [ -n "$x_server" ] || return 0
  { kill "$x_server" && wait "$x_server"; } 2>/dev/null || true
  x_server=""
}
