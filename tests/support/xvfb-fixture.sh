#!/usr/bin/env bash
# CTest fixture: starts (or stops) one Xvfb server for the tests that need a
# real display or OpenGL. The display number is written to $2/display.
set -euo pipefail
action=$1
state_dir=$2
mkdir -p "$state_dir"
case "$action" in
  start)
    if [ -f "$state_dir/pid" ] && kill -0 "$(cat "$state_dir/pid")" 2>/dev/null; then exit 0; fi
    exec 3>"$state_dir/display.tmp"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX >"$state_dir/xvfb.log" 2>&1 &
    echo $! >"$state_dir/pid"
    for _ in $(seq 1 100); do
      if [ -s "$state_dir/display.tmp" ]; then
        mv "$state_dir/display.tmp" "$state_dir/display"
        exit 0
      fi
      sleep 0.1
    done
    echo "Xvfb did not start" >&2
    cat "$state_dir/xvfb.log" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$state_dir/pid" ]; then kill "$(cat "$state_dir/pid")" 2>/dev/null || true; fi
    rm -f "$state_dir/pid" "$state_dir/display"
    ;;
esac
