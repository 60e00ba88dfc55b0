#!/usr/bin/env bash
# Runs a test program on the fixture's Xvfb display (xcb platform); without a
# running fixture (test discovery at build time) it runs offscreen.
state_dir=${VORN_XVFB_DIR:-}
if [ -n "$state_dir" ] && [ -s "$state_dir/display" ]; then
  export DISPLAY=":$(tr -d '[:space:]' <"$state_dir/display")"
  export QT_QPA_PLATFORM=xcb
else
  export QT_QPA_PLATFORM=offscreen
fi
exec "$@"
