#!/usr/bin/env bash
# End to end for the Windows program: the demo service on this machine,
# vorn_desktop.exe under Wine against it. Checks the main window's title, that
# the home page's content was fetched (the demo's request log), then clicks the
# home page's banner and checks that the player window opens and draws moving
# video frames.
#   windows-end-to-end.sh BIN DEMO_SERVICE STATE
set -uo pipefail
bin=$1
demo=$2
state=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rm -rf "$state"
mkdir -p "$state"
fail() { echo "FAIL: $*"; echo "--- program"; cat "$state/vorn_desktop.log" 2>/dev/null; exit 1; }

demo_pid=
cleanup() {
  "$here/wine-session.sh" stop "$state/session"
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
}
trap cleanup EXIT

# Runs share the demo's port and the single-instance lock with scripts/run.
exec 9>"${TMPDIR:-/tmp}/vorn-run.lock"
flock -w 300 9 || fail "another run holds the demo's port"
port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' \
  "$root/tools/demo-service/dev-settings.json")
"$root/tools/demo-service/make-sample-media.sh" --data-dir "$state/demo" >/dev/null
"$demo" --port "$port" --data-dir "$state/demo" --search-captcha-after 0 --log-requests \
  >"$state/demo-service.log" 2>&1 &
demo_pid=$!
for _ in $(seq 1 100); do
  curl -fsS "http://127.0.0.1:$port/api/health" >/dev/null 2>&1 && break
  sleep 0.1
done

window=$("$here/run-windows-program.sh" "$bin" "$state" 10) || fail "the main window did not show"
export DISPLAY=":$(tr -d '[:space:]' <"$state/session/display")"
title=$(timeout 10 xdotool getwindowname "$window")
[ "$title" = "澜屿视频" ] || fail "main window title is '$title'"
# The home page's requests travel sealed; its banners' images are plain.
grep -q '^request: GET /posters/banner-' "$state/demo-service.log" ||
  fail "the home page's content was not fetched"
echo "main window '$title'; home page fetched"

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
sleep 12
# Taken from the screen, with the window looked up again just before: Wine may
# replace the X window behind a Windows window (it did once a GL surface came).
player_area() {
  local id geometry
  for _ in $(seq 1 20); do
    id=$(timeout 10 xdotool search --onlyvisible --name '^澜屿视频 - 播放$' 2>/dev/null | head -n1 || true)
    if [ -n "$id" ] && geometry=$(timeout 10 xdotool getwindowgeometry --shell "$id" 2>/dev/null); then
      eval "$(sed 's/^/PLAYER_/' <<<"$geometry")"
      echo "${PLAYER_WIDTH}x${PLAYER_HEIGHT}+${PLAYER_X}+${PLAYER_Y}"
      return 0
    fi
    sleep 0.5
  done
  return 1
}
screen_area() { timeout 30 import -display "$DISPLAY" -window root -crop "$1" +repage "$2"; }
area=$(player_area) || fail "the player window went away"
screen_area "$area" "$state/player-1.png" || fail "no screenshot of the player window"
colours=$(convert "$state/player-1.png" -format '%k' info:)
[ "${colours:-0}" -gt 200 ] || fail "the player window shows no picture"
# Moving frames: a later screenshot differs from the first. The sample's
# picture changes slowly and a loaded machine draws few frames, so several
# screenshots a second and a half apart are tried before giving up.
moved=
for shot in $(seq 2 9); do
  sleep 1.5
  screen_area "$area" "$state/player-$shot.png" || fail "no screenshot of the player window"
  difference=$(compare -metric AE "$state/player-1.png" "$state/player-$shot.png" null: 2>&1 | cut -d' ' -f1)
  echo "player window: $colours colours, ${difference:-?} pixels changed after screenshot $shot"
  if [ "${difference%.*}" -gt 1000 ] 2>/dev/null; then moved=yes; break; fi
done
timeout 30 import -display "$DISPLAY" -window root "$state/screen.png" || true
[ -n "$moved" ] || fail "the player window's picture does not move"
echo PASS
