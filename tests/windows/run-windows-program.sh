#!/usr/bin/env bash
# Starts vorn_desktop.exe under Wine (a fresh prefix on a private Xvfb, see
# wine-session.sh), waits until its main window shows, and saves a screenshot.
#   run-windows-program.sh BIN STATE [SECONDS]
# BIN holds vorn_desktop.exe; the session, the program's output
# (vorn_desktop.log) and screenshot.png go to STATE. The program keeps running;
# `wine-session.sh stop STATE` ends it with the session. Prints the window id.
set -euo pipefail
bin=$(cd "$1" && pwd)
mkdir -p "$2"
state=$(cd "$2" && pwd)
settle=${3:-8}
here=$(cd "$(dirname "$0")" && pwd)
session=$state/session

"$here/wine-session.sh" start "$session"
export DISPLAY=":$(tr -d '[:space:]' <"$session/display")"
( "$here/wine-session.sh" run "$session" "$bin/vorn_desktop.exe" >"$state/vorn_desktop.log" 2>&1 & )

window=
for _ in $(seq 1 180); do
  window=$(timeout 10 xdotool search --onlyvisible --name '^澜屿视频$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "run-windows-program: the main window did not show within 90 s" >&2
  cat "$state/vorn_desktop.log" >&2
  exit 1
fi
sleep "$settle"
timeout 30 import -display "$DISPLAY" -window root "$state/screenshot.png"
echo "$window"
