#!/usr/bin/env bash
# End to end for the Windows program: the demo service on this machine,
# vorn_desktop.exe under Wine against it. Checks the main window's title, that
# the home page's content was fetched (the demo's request log), that the live
# page's channel shows moving video inside the main window and that the page
# can be left and opened again while it plays, then goes home,
# clicks the banner and checks that the player window opens and draws moving
# video frames.
#   windows-end-to-end.sh BIN DEMO_SERVICE STATE
# The live channel plays for VORN_LIVE_PLAY_SECONDS (default 62) before the
# page is first left, looked at for a crash every two seconds: a worker thread
# of the program ends about half a minute after its last task, and the end of
# one once corrupted the heap.
set -uo pipefail
bin=$1
demo=$2
state=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$state"
mkdir -p "$state"
fail() { echo "FAIL: $*"; echo "--- program"; cat "$state/vorn_desktop.log" 2>/dev/null; exit 1; }

. "$here/wine-demo-service.sh"
cleanup() {
  "$here/wine-session.sh" stop "$state/session"
  stop_demo_service
}
trap cleanup EXIT

start_demo_service 300 "$demo" "$state" --search-captcha-after 0 --log-requests

window=$("$here/run-windows-program.sh" "$bin" "$state" 10) || fail "the main window did not show"
export DISPLAY=":$(tr -d '[:space:]' <"$state/session/display")"
title=$(timeout 10 xdotool getwindowname "$window")
[ "$title" = "澜屿视频" ] || fail "main window title is '$title'"
# One main window: the host's. Qt's widget stays inside it, also once Qt makes
# its native window anew.
shown=$(timeout 10 xdotool search --onlyvisible --name '^澜屿视频$' 2>/dev/null | wc -l)
[ "$shown" -eq 1 ] || fail "$shown windows named '澜屿视频' show"
# The home page's requests travel sealed; its banners' images are plain.
grep -q '^request: GET /posters/banner-' "$state/demo-service.log" ||
  fail "the home page's content was not fetched"
echo "main window '$title'; home page fetched"

screen_area() { timeout 30 import -display "$DISPLAY" -window root -crop "$1" +repage "$2"; }
# A moving picture in the area that the function $2 prints (WxH+X+Y on the
# screen, looked up again for every screenshot: Wine may replace the X window
# behind a Windows window, as it did once a GL surface came). The area first
# shows a picture (a spinner on black has about a hundred colours, the samples
# thousands), then a later screenshot of it differs. A loaded machine opens the
# video late and draws few frames, so screenshots are taken every second and a
# half for up to a minute.
expect_moving_picture() {
  local label=$1 area_of=$2 area shot colours first='' difference=0
  for shot in $(seq 1 40); do
    area=$($area_of) || fail "the $label went away"
    screen_area "$area" "$state/$label-$shot.png" || fail "no screenshot of the $label"
    colours=$(convert "$state/$label-$shot.png" -format '%k' info:)
    if [ "${colours:-0}" -gt 1000 ]; then
      if [ -z "$first" ]; then
        first=$shot
      else
        difference=$(compare -metric AE "$state/$label-$first.png" "$state/$label-$shot.png" null: 2>&1 | cut -d' ' -f1)
        echo "$label: $colours colours, ${difference:-?} pixels changed from screenshot $first to $shot"
        [ "${difference%.*}" -gt 1000 ] 2>/dev/null && break
      fi
    fi
    sleep 1.5
  done
  timeout 30 import -display "$DISPLAY" -window root "$state/screen-$label.png" || true
  [ -n "$first" ] || fail "the $label shows no picture"
  [ "${difference%.*}" -gt 1000 ] 2>/dev/null || fail "the $label's picture does not move"
}
# The place of the visible window titled $1 on the screen, looked up again on
# every call, as ${2}_X, ${2}_Y, ${2}_WIDTH and ${2}_HEIGHT.
window_place() {
  local id geometry
  for _ in $(seq 1 20); do
    id=$(timeout 10 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ] && geometry=$(timeout 10 xdotool getwindowgeometry --shell "$id" 2>/dev/null); then
      eval "$(sed "s/^/$2_/" <<<"$geometry")"
      return 0
    fi
    sleep 0.5
  done
  return 1
}
main_window_at() { window_place '澜屿视频' MAIN; }
# The sidebar keeps its size: its entries sit at fixed places from the
# window's top left corner.
click_sidebar() {
  main_window_at || fail "the main window went away"
  timeout 10 xdotool mousemove $((MAIN_X + 69)) $((MAIN_Y + $1)) click 1
}
# The live page's player: right of the sidebar and the channel groups, under
# the page's title; inset from its edges and clear of the controls.
live_video_area() {
  main_window_at || return 1
  echo "600x300+$((MAIN_X + 560))+$((MAIN_Y + 220))"
}

# The settings entry sits at the sidebar's foot, a fixed distance above the
# window's bottom edge.
click_settings() {
  main_window_at || fail "the main window went away"
  timeout 10 xdotool mousemove $((MAIN_X + 69)) $((MAIN_Y + MAIN_HEIGHT - 31)) click 1
}
# The program is still there a moment after leaving a page that played video,
# and it has not crashed: a crash leaves a dump (and Wine's dialog over a
# window that still shows).
expect_crash_free() {
  if compgen -G "$state/session/prefix/drive_c/users/*/AppData/Roaming/Vorn/logs/crashes/crash-*.dmp" >/dev/null; then
    timeout 30 import -display "$DISPLAY" -window root "$state/crashed.png" || true
    fail "the program crashed before or after $1"
  fi
}
expect_still_running() {
  sleep 3
  main_window_at || fail "the program ended after $1"
  expect_crash_free "$1"
}

# A channel of the live page plays inside the main window (for
# VORN_LIVE_PLAY_SECONDS at least, looked at every two seconds so that a crash
# is reported with the time it came), then the page is left for the settings;
# the live page plays again and is left twice more while its picture is being
# drawn.
click_sidebar 333
live_started=$SECONDS
expect_moving_picture live-video live_video_area
while [ $((SECONDS - live_started)) -lt "${VORN_LIVE_PLAY_SECONDS:-62}" ]; do
  expect_crash_free "playing the live page for $((SECONDS - live_started)) s"
  sleep 2
done
echo "live page played for $((SECONDS - live_started)) s"
click_settings
expect_still_running "leaving the live page"
for round in 1 2; do
  click_sidebar 333
  sleep 6
  click_settings
  expect_still_running "leaving the live page again ($round)"
done
echo "left the live page three times"
click_sidebar 141
sleep 3

# The banner fills the upper middle of the home page.
eval "$(timeout 10 xdotool getwindowgeometry --shell "$window")"
timeout 10 xdotool mousemove $((X + WIDTH * 56 / 100)) $((Y + HEIGHT * 36 / 100)) click 1
player=
for _ in $(seq 1 120); do
  player=$(timeout 10 xdotool search --onlyvisible --name '^澜屿视频 - 播放$' 2>/dev/null | head -n1 || true)
  [ -n "$player" ] && break
  sleep 0.5
done
[ -n "$player" ] || fail "the player window did not open"
# The player window's video, from the window's place on the screen.
player_video_area() {
  window_place '澜屿视频 - 播放' PLAYER || return 1
  # The video fills the left part under the title bar; inset from its edges.
  echo "$((PLAYER_WIDTH * 55 / 100))x$((PLAYER_HEIGHT * 47 / 100))+$((PLAYER_X + PLAYER_WIDTH * 5 / 100))+$((PLAYER_Y + PLAYER_HEIGHT * 10 / 100))"
}
expect_moving_picture player-window player_video_area
echo PASS
