#!/usr/bin/env bash
# Runs a test program on the fixture's Xvfb display (xcb platform). Before the
# test the server is checked, and replaced when it has gone, hangs or lost its
# display: a test run again after a failure gets a working display. Started
# with no fixture state (test discovery at build time) it runs offscreen.
here=$(cd "$(dirname "$0")" && pwd)
state_dir=${VORN_XVFB_DIR:-}
if [ -n "$state_dir" ] && [ -e "$state_dir/pid" ]; then
  "$here/xvfb-fixture.sh" ensure "$state_dir" || exit 1
  export DISPLAY=":$(tr -d '[:space:]' <"$state_dir/display")"
  export XAUTHORITY="$state_dir/Xauthority"
  export QT_QPA_PLATFORM=xcb
else
  export QT_QPA_PLATFORM=offscreen
fi
# Without a session bus, the first bus connection (Qt's accessibility bridge on
# xcb) has libdbus fork a launcher from the running, threaded test; under
# AddressSanitizer that child can block on an allocator lock held by another
# thread at the fork, and the test hangs. An address that cannot connect fails
# at once instead.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=${TMPDIR:-/tmp}/vorn-no-session-bus"
fi
exec "$@"
