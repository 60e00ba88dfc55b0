#!/usr/bin/env bash
# CTest fixture: starts, checks or stops the one Xvfb server of the tests that
# need a real display or OpenGL. Its state lives in the folder $2:
#   display      the server's display number, once it is up and checked
#   Xauthority   the cookie a client needs: the server lets in no one else
#   pid, xvfb.log
#   start   a server for the run (the one there already when it is still ours)
#   ensure  the same, for a test about to use it: a server that died, hangs or
#           lost its display to another one is replaced by a new one
#   stop    ends the server
# The server picks a display number no other server holds (-displayfd) and is
# then checked to hold it: its own process listens on that number's sockets
# and answers a client with the cookie. Other programs on the machine may run
# servers of their own, or clients that take whatever server is at ":0".
set -euo pipefail
action=$1
state_dir=$2
mkdir -p "$state_dir"
state_dir=$(cd "$state_dir" && pwd)

# Whether the process is a running Xvfb (not one that ended, nor another
# program that took its number).
is_xvfb() {
  [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Xvfb ] &&
    ! awk '{ exit !($3 == "Z") }' "/proc/$1/stat" 2>/dev/null
}

# Whether the recorded server is alive, is the one listening on its display's
# sockets (no other listener on them) and answers a client in time. Says what
# is wrong on stderr.
server_is_ours() {
  [ -s "$state_dir/pid" ] && [ -s "$state_dir/display" ] || return 1
  local pid number
  pid=$(cat "$state_dir/pid")
  number=$(tr -d '[:space:]' <"$state_dir/display")
  if ! is_xvfb "$pid"; then
    echo "xvfb-fixture: the server ($pid) of :$number has ended" >&2
    return 1
  fi
  # A display started with its number names its server in a lock file.
  if [ -e "/tmp/.X$number-lock" ] && [ "$(tr -d '[:space:]' <"/tmp/.X$number-lock")" != "$pid" ]; then
    echo "xvfb-fixture: another server holds the lock of :$number" >&2
    return 1
  fi
  local inode ours=0
  for inode in $(awk -v name="/tmp/.X11-unix/X$number" \
      '$4 == "00010000" && ($8 == name || $8 == "@" name) { print $7 }' /proc/net/unix); do
    if ! find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
      echo "xvfb-fixture: another process listens on a socket of :$number" >&2
      return 1
    fi
    ours=$((ours + 1))
  done
  if [ "$ours" -eq 0 ]; then
    echo "xvfb-fixture: nothing listens on :$number" >&2
    return 1
  fi
  if ! DISPLAY=":$number" XAUTHORITY="$state_dir/Xauthority" timeout 60 xwininfo -root >/dev/null 2>&1; then
    echo "xvfb-fixture: the server of :$number does not answer" >&2
    return 1
  fi
}

stop_server() {
  if [ -s "$state_dir/pid" ]; then
    local pid
    pid=$(cat "$state_dir/pid")
    # Only a server this fixture started: the pid may have been reused. One
    # that hangs may not end on the polite signal.
    if is_xvfb "$pid"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        is_xvfb "$pid" || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$state_dir/pid" "$state_dir/display" "$state_dir/display.tmp"
}

start_server() {
  local cookie number pid
  cookie=$(mcookie)
  rm -f "$state_dir/Xauthority" "$state_dir/server-auth"
  # The server loads every cookie of its file whatever the display number it
  # names; the clients' file names the number the server picked.
  xauth -q -f "$state_dir/server-auth" add ":0" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
  : >"$state_dir/display.tmp"
  rm -f "$state_dir/pid"
  # Started from a subshell that ends at once: the server is no child of the
  # caller (a test program that cannot reap it), and holds none of its files.
  (
    Xvfb -displayfd 3 -auth "$state_dir/server-auth" -screen 0 1920x1080x24 -nolisten tcp \
      +extension GLX 3>"$state_dir/display.tmp" 9>&- </dev/null >"$state_dir/xvfb.log" 2>&1 &
    echo $! >"$state_dir/pid"
  )
  pid=$(cat "$state_dir/pid")
  for _ in $(seq 1 300); do
    if [ -s "$state_dir/display.tmp" ]; then
      number=$(tr -d '[:space:]' <"$state_dir/display.tmp")
      xauth -q -f "$state_dir/Xauthority" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
      mv "$state_dir/display.tmp" "$state_dir/display"
      if server_is_ours; then return 0; fi
      echo "Xvfb on :$number is not the one the fixture started, or does not answer" >&2
      break
    fi
    is_xvfb "$pid" || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  cat "$state_dir/xvfb.log" >&2 || true
  stop_server
  return 1
}

# One caller at a time starts or replaces the server.
exec 9>"$state_dir/lock"
flock 9
case "$action" in
  start | ensure)
    if server_is_ours; then exit 0; fi
    if [ "$action" = ensure ] && [ -s "$state_dir/display" ]; then
      echo "the tests' Xvfb on :$(cat "$state_dir/display") is gone, hangs or is not ours: a new one" >&2
    fi
    stop_server
    for _ in 1 2 3; do
      if start_server; then exit 0; fi
    done
    exit 1
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|ensure|stop <state folder>" >&2
    exit 2
    ;;
esac
