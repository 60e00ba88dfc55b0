#!/usr/bin/env bash
# The Wine prefix of the Windows host's tests, made once in the build folder.
#   wine-prefix.sh start PREFIX   makes the prefix when missing and keeps one
#                                 wineserver running for the tests
#   wine-prefix.sh stop PREFIX    stops that wineserver
# No Mono or Gecko install is offered, the crash debugger never starts nor
# shows its dialog, and windows use Wine's null graphics driver (no display).
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case "$action" in
  start)
    if [ ! -f "$WINEPREFIX/.vorn-ready" ]; then
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINEPREFIX"
      wineboot --init >/dev/null 2>&1
      settings=$WINEPREFIX/vorn-settings.reg
      cat >"$settings" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"Auto"="0"
REG
      wine regedit /S "$(winepath -w "$settings")" >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.vorn-ready"
    fi
    # Detached from our output, or whoever reads it waits for the server.
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
esac
