#!/usr/bin/env bash
# Runs a Windows program of the tests under Wine in the prefix of
# wine-prefix.sh (VORN_WINE_PREFIX), headless and without prompts.
set -euo pipefail
export WINEPREFIX=${VORN_WINE_PREFIX:?VORN_WINE_PREFIX is not set}
"$(dirname "$0")/wine-prefix.sh" start "$WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
