#!/usr/bin/env bash
# The Windows program with a data folder it cannot use, under Wine against the
# demo service: the single-instance rule there is the named mutex, which does
# not depend on the folder, so the program starts, and it must say so on its
# own fallback screen, never end without a word. For each case the program's
# data folder (%APPDATA%\Vorn\vorn_desktop) is made unusable in a fresh Wine
# prefix; the main window must show, with the fallback screen's banner (the
# theme's dark red strip under the title bar), while the program runs on.
# With a usable folder the same program shows the home page
# (windows-end-to-end.sh).
#   windows-data-folder.sh BIN DEMO_SERVICE STATE
set -uo pipefail
bin=$1
demo=$2
state=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$state"
mkdir -p "$state"
fail() { echo "FAIL: $*"; echo "--- program"; cat "$case_state/program.log" 2>/dev/null; exit 1; }

case_state=
. "$here/wine-demo-service.sh"
. "$here/wine-program.sh"
cleanup() {
  [ -n "$case_state" ] && "$here/wine-session.sh" stop "$case_state/session"
  stop_demo_service
}
trap cleanup EXIT

start_demo_service 900 "$demo" "$state"

# The fallback screen's banner: a strip under the title bar of the window at
# X,Y whose mean colour is a clear red (the banner's text lightens it a little).
banner_shown() {
  local shot=$case_state/screen.png colour
  timeout 30 import -display "$DISPLAY" -window root "$shot" 2>/dev/null || return 1
  colour=$(convert "$shot" -crop "400x16+$(($1 + 20))+$(($2 + 64))" +repage \
    -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info: 2>/dev/null) ||
    return 1
  read -r red green blue <<<"$colour"
  red=${red:-0}
  [ "$red" -gt 100 ] && [ $((${green:-255} * 3)) -lt "$red" ] && [ $((${blue:-255} * 3)) -lt "$red" ]
}

# Each case makes the data folder unusable below the prefix's %APPDATA%.
unusable_folder() {
  local roaming=$1
  case "$2" in
    plain-file) mkdir -p "$roaming/Vorn" && echo x >"$roaming/Vorn/vorn_desktop" ;;
    below-a-plain-file) echo x >"$roaming/Vorn" ;;
  esac
}

for name in plain-file below-a-plain-file; do
  case_state=$state/$name
  mkdir -p "$case_state"
  "$here/wine-session.sh" start "$case_state/session"
  export DISPLAY=":$(tr -d '[:space:]' <"$case_state/session/display")"
  roaming=$(compgen -G "$case_state/session/prefix/drive_c/users/*/AppData/Roaming" | grep -v /Public/ | head -n1)
  [ -n "$roaming" ] || fail "$name: the prefix has no %APPDATA%"
  unusable_folder "$roaming" "$name"
  start_windows_program "$case_state/session" "$bin" "$case_state/program.log" "$case_state/exit-code"
  wait_for_main_window "$name" "$case_state/exit-code"
  shown=
  for _ in $(seq 1 40); do
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$window")" || fail "$name: the main window went away"
    if banner_shown "$X" "$Y"; then shown=1; break; fi
    sleep 1.5
  done
  [ -n "$shown" ] || fail "$name: no fallback screen (see $case_state/screen.png)"
  sleep 3
  [ -f "$case_state/exit-code" ] && fail "$name: the program ended with $(cat "$case_state/exit-code")"
  echo "$name: the fallback screen shows and the program runs on"
  "$here/wine-session.sh" stop "$case_state/session"
done
case_state=
echo PASS
