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

# Whether process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# The first window on the screen of process $1 whose title matches the
# pattern $2, or "".
window_of() { { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true; } | head -n 1; }

x_server=""

# Xvfb on a free display from 100 on, 1280 x 1024 at the offscreen platform's
# 96 dpi; DISPLAY is exported and x_server holds its process id. A display is
# taken while the process in its lock file lives; of servers started at once
# on one display, the one in the lock file has it.
start_x_server() {
  local number owner
  for number in $(seq 100 199); do
    owner=$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null || true)
    [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
    x_server=$!
    export DISPLAY=":$number"
    if wait_for 100 x_server_settled "$number" && ! ended "$x_server"; then return 0; fi
    stop_x_server
    unset DISPLAY
  done
  return 1
}

# The server has ended, or has display $1 and answers.
x_server_settled() {
  ended "$x_server" ||
    { [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$x_server" ] && xwininfo -root >/dev/null 2>&1; }
}

# Asked to end, so that the server removes its lock file.
stop_x_server() {
  [ -n "$x_server" ] || return 0
  { kill "$x_server" && wait "$x_server"; } 2>/dev/null || true
  x_server=""
}
