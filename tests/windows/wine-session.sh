#!/usr/bin/env bash
# One Wine session for the Windows program's tests: a fresh prefix for every
# run, on a private Xvfb display, with no debugger dialog and WINEDEBUG=-all
# (VORN_WINEDEBUG replaces it, e.g. warn+heap to have Wine check its heap).
#   wine-session.sh start STATE        makes the prefix STATE/prefix and the display
#   wine-session.sh run STATE PROGRAM [ARGUMENTS...]   runs a Windows program in it
#   wine-session.sh stop STATE         stops the wineserver and Xvfb
set -uo pipefail
action=$1
mkdir -p "$2"
state=$(cd "$2" && pwd)
shift 2
export WINEPREFIX=$state/prefix
export WINEDEBUG=${VORN_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WAYLAND_DISPLAY

use_display() {
  [ -s "$state/display" ] || { echo "wine-session: not started" >&2; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
}

case "$action" in
  start)
    "$0" stop "$state"
    rm -rf "$state"
    mkdir -p "$state"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX \
      >"$state/xvfb.log" 2>&1 3>"$state/display.tmp" &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 1 100); do [ -s "$state/display.tmp" ] && break; sleep 0.1; done
    mv "$state/display.tmp" "$state/display"
    use_display
    timeout 180 wineboot --init >"$state/wineboot.log" 2>&1
    cat >"$state/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"Auto"="0"
REG
    timeout 60 wine regedit /S "$(timeout 30 winepath -w "$state/settings.reg")" >/dev/null 2>&1
    # One wineserver for the session, detached from our output.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    ;;
  run)
    use_display
    # The output goes through a file: Wine's desktop process inherits it and
    # outlives the program.
    output=$(mktemp)
    wine "$@" >"$output" 2>&1
    status=$?
    cat "$output"
    rm -f "$output"
    exit $status
    ;;
  stop)
    if [ -d "$state/prefix" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
    if [ -f "$state/xvfb.pid" ]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; fi
    rm -f "$state/xvfb.pid" "$state/display"
    ;;
esac
