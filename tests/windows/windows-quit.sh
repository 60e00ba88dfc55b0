#!/usr/bin/env bash
# The Windows program quits cleanly under Wine, against the demo service:
# 退出应用 from the tray menu several times in a row, then the title bar's close
# button with 直接退出程序 in the close dialog, then the end of the Windows
# session. Each quit of the program's own must end it by itself with exit code
# 0, its exit sequence at its last step (its last exit record is in the
# diagnostic log); the end of the session ends it at the system's hands. None
# may leave an unhandled fault, a crash dump or a damaged heap block (the
# session runs with Wine's heap checks, warn+heap, unless VORN_WINEDEBUG says
# otherwise). The rounds share one Wine session, as starts of the program on
# one machine do.
#   windows-quit.sh BIN DEMO_SERVICE STATE
# VORN_QUIT_TRAY_ROUNDS (default 3) tray exits; VORN_QUIT_SETTLE_SECONDS
# (default 8) of the home page with its banner playing before each quit.
set -uo pipefail
bin=$1
demo=$2
state=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$state"
mkdir -p "$state"
export VORN_WINEDEBUG=${VORN_WINEDEBUG:-warn+heap}
# How long the program may take to end after the quit before it counts as
# hung: its exit sequence waits a few seconds at most for each step.
quit_limit=60
round=0
fail() {
  echo "FAIL: $*"
  echo "--- program"
  cat "$state/program-$round.log" 2>/dev/null
  exit 1
}

. "$here/wine-demo-service.sh"
. "$here/wine-program.sh"
cleanup() {
  "$here/wine-session.sh" stop "$state/session"
  stop_demo_service
}
trap cleanup EXIT

start_demo_service 900 "$demo" "$state"
"$here/wine-session.sh" start "$state/session"
export DISPLAY=":$(tr -d '[:space:]' <"$state/session/display")"
roaming=$(compgen -G "$state/session/prefix/drive_c/users/*/AppData/Roaming" | grep -v /Public/ | head -n1)
[ -n "$roaming" ] || fail "the prefix has no %APPDATA%"

# The exit sequence's last record before the process ends, over every start so far.
exit_records() {
  cat "$roaming"/Vorn/vorn_desktop/logs/*.log 2>/dev/null |
    grep -c '老板键窗口退出诊断：process_exit_before' || true
}

# The window id of a visible window named $1 (a pattern), waited for up to $2 s.
visible_window() {
  local found=
  for _ in $(seq 1 $(($2 * 2))); do
    found=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && break
    sleep 0.5
  done
  echo "$found"
}

start_program() {
  round=$((round + 1))
  start_windows_program "$state/session" "$bin" "$state/program-$round.log" "$state/exit-code"
  wait_for_main_window "round $round" "$state/exit-code"
  sleep "${VORN_QUIT_SETTLE_SECONDS:-8}"
  records_before=$(exit_records)
}

# 退出应用, the last item of the tray icon's menu. Wine without a desktop tray
# shows the icons in a window of its own; the program's is the only one there.
quit_from_tray() {
  local tray menu
  tray=$(visible_window '^Wine System Tray$' 30)
  [ -n "$tray" ] || fail "round $round: no tray icon"
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$tray")"
  # Wine's tray window now and then lets a press go by: pressed again.
  menu=
  for _ in 1 2 3 4 5; do
    timeout 10 xdotool mousemove $((X + 8)) $((Y + 8)) sleep 0.3 mousemove $((X + 10)) $((Y + 10)) \
      sleep 0.3 click 3
    menu=$(visible_window '^vorn_desktop$' 5)
    [ -n "$menu" ] && break
  done
  [ -n "$menu" ] || fail "round $round: the tray menu did not open"
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$menu")"
  timeout 10 xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 15))
  sleep 0.5
  timeout 10 xdotool click 1
}

# The end of the session is the system's: the program ends at the system's
# hands once it has answered, with whatever exit code the system gives it.
expect_clean_end() {
  local how=$1 ended_by=${2:-program} started=$SECONDS code
  for _ in $(seq 1 $((quit_limit * 2))); do
    [ -f "$state/exit-code" ] && break
    sleep 0.5
  done
  if [ ! -f "$state/exit-code" ]; then
    timeout 30 import -display "$DISPLAY" -window root "$state/hung-$round.png" || true
    fail "round $round ($how): the program still runs $quit_limit s after the quit"
  fi
  code=$(cat "$state/exit-code")
  grep -q 'Unhandled' "$state/program-$round.log" &&
    fail "round $round ($how): an unhandled fault"
  grep -qE '^[0-9a-f]+:(err|warn):heap' "$state/program-$round.log" &&
    fail "round $round ($how): Wine found a damaged heap block"
  compgen -G "$roaming/Vorn/logs/crashes/crash-*.dmp" >/dev/null &&
    fail "round $round ($how): a crash dump was written"
  if [ "$ended_by" = program ]; then
    [ "$code" = 0 ] || fail "round $round ($how): the program ended with $code"
    [ "$(exit_records)" -gt "$records_before" ] ||
      fail "round $round ($how): the exit sequence did not reach its end"
  fi
  echo "round $round ($how): ended with $code after $((SECONDS - started)) s"
}

# The brightness (0-1000) of the search box in the middle of the title bar.
search_box_brightness() {
  timeout 30 import -display "$DISPLAY" -window root "$state/screen.png" 2>/dev/null &&
    convert "$state/screen.png" -crop "300x16+$((X + WIDTH / 2 - 150))+$((Y + 18))" +repage \
      -format '%[fx:int(1000*mean)]' info: 2>/dev/null
}

# The title bar's close button, then 直接退出程序 and its confirmation in the
# close dialog, which opens in the middle of the window over a dimmed page
# (nothing is stored: the dialog asks on every close).
quit_through_close_dialog() {
  local middle_x middle_y before now dimmed=
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$window")"
  middle_x=$((X + WIDTH / 2))
  middle_y=$((Y + HEIGHT / 2))
  before=$(search_box_brightness) || fail "round $round: no screenshot"
  timeout 10 xdotool mousemove $((X + WIDTH - 24)) $((Y + 26)) click 1
  for _ in $(seq 1 40); do
    sleep 0.5
    now=$(search_box_brightness) || continue
    if [ $((now * 2)) -lt "$before" ]; then dimmed=1; break; fi
  done
  [ -n "$dimmed" ] || fail "round $round: the close dialog did not open"
  sleep 1
  timeout 10 xdotool mousemove "$middle_x" $((middle_y + 32)) click 1
  sleep 1
  timeout 10 xdotool mousemove $((middle_x + 105)) $((middle_y + 140)) click 1
}

for _ in $(seq 1 "${VORN_QUIT_TRAY_ROUNDS:-3}"); do
  start_program
  quit_from_tray
  expect_clean_end "tray 退出应用"
done
start_program
quit_through_close_dialog
expect_clean_end "close button, 直接退出程序"
# Last: the end of the session ends Wine's desktop too.
start_program
WINEPREFIX=$state/session/prefix WINEDEBUG=-all timeout 120 wineboot --end-session ||
  fail "round $round: the session did not end"
expect_clean_end "end of the session" system

echo PASS
