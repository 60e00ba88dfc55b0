# Sourced by the Windows program's Wine checks: starts vorn_desktop.exe in a
# session of wine-session.sh and waits for its main window. The caller defines
# fail.
#   start_windows_program SESSION BIN LOG EXIT_FILE
#     runs BIN/vorn_desktop.exe in the background; its output goes to LOG and,
#     once it ends, its exit code to EXIT_FILE (removed first).
#   wait_for_main_window WHAT EXIT_FILE
#     sets window to the id of the program's visible main window, waited for up
#     to 90 s; fails, naming WHAT, if the program ends first or no window shows.
wine_program_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

start_windows_program() {
  local session=$1 bin=$2 log=$3 exit_file=$4
  rm -f "$exit_file"
  ( "$wine_program_scripts/wine-session.sh" run "$session" "$bin/vorn_desktop.exe" >"$log" 2>&1
    echo $? >"$exit_file" ) &
}

wait_for_main_window() {
  local what=$1 exit_file=$2
  window=
  for _ in $(seq 1 180); do
    [ -f "$exit_file" ] && fail "$what: the program ended with $(cat "$exit_file") before its window showed"
    window=$(timeout 10 xdotool search --onlyvisible --name '^澜屿视频$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    sleep 0.5
  done
  fail "$what: the main window did not show"
}
