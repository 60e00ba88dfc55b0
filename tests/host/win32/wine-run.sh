#!/usr/bin/env bash
# Runs a Windows program of the tests under Wine in the prefix of
# wine-prefix.sh (VORN_WINE_PREFIX), headless and without prompts.
set -uo pipefail
export WINEPREFIX=${VORN_WINE_PREFIX:?VORN_WINE_PREFIX is not set}
"$(dirname "$0")/wine-prefix.sh" start "$WINEPREFIX" || exit 1
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# The output goes through a file: Wine's desktop process, started by the first
# window, inherits the program's output and outlives it, and whoever reads a
# pipe from us would wait for it.
output=$(mktemp)
wine "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
