#!/usr/bin/env bash
# The end-to-end scripts' X server: beside a server that listens only on the
# socket that every process of the machine shares (as one of another /tmp
# does) it takes another display, it keeps what it holds while clients come
# and go, its programs get a private runtime folder, and stopping it removes
# that folder.
set -euo pipefail
source "$(dirname "$0")/../support/x11/xserver.sh"

other=""
cleanup() {
  stop_x_server
  [ -n "$other" ] && { kill "$other" && wait "$other"; } 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mark() { xprop -root VELMORA_TEST_MARK 2>/dev/null || true; }
set_mark() { xprop -root -f VELMORA_TEST_MARK 8s -set VELMORA_TEST_MARK "$1"; }

# From 150 on: the C++ test of the same kind, which may run at the same time,
# looks for its display from 100 on.
number=150
while grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -noreset -nolisten tcp -nolisten unix -screen 0 640x480x24 >/dev/null 2>&1 &
other=$!
other_answers() { ended "$other" || DISPLAY=":$number" xwininfo -root >/dev/null 2>&1; }
wait_for 200 other_answers && ! ended "$other" || fail "the other server did not start on :$number"
rm -f "/tmp/.X$number-lock"
DISPLAY=":$number" set_mark other

# Also in a desktop session the programs get a runtime folder of their own.
export XDG_RUNTIME_DIR="/run/user/$(id -u)"
start_x_server || fail "no X server could be started"
[ "$DISPLAY" != ":$number" ] || fail "the server took the display of the other one"
[ "$(mark)" != 'VELMORA_TEST_MARK(STRING) = "other"' ] || fail "the display answers with the other server's mark"
for value in first second; do
  set_mark "$value"
  [ "$(mark)" = "VELMORA_TEST_MARK(STRING) = \"$value\"" ] || fail "the server lost what it held: $(mark)"
done
[ "$(DISPLAY=":$number" mark)" = 'VELMORA_TEST_MARK(STRING) = "other"' ] || fail "the other server was touched"

runtime=$XDG_RUNTIME_DIR
[ "$runtime" != "/run/user/$(id -u)" ] && [ -d "$runtime" ] && [ "$(stat -c %a "$runtime")" = 700 ] && [ -O "$runtime" ] ||
  fail "runtime folder $runtime"
server=$x_server
stop_x_server
ended "$server" || fail "the server still runs"
[ ! -e "$runtime" ] || fail "the runtime folder stays"
echo "xserver_script: passed (display $DISPLAY beside :$number)"
