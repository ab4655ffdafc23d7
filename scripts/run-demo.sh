#!/usr/bin/env bash
# Builds the suite and starts the main program "Tarvik Wenlo" on the bundled demo
# catalog: lays out the program folder (skin, fonts, the main and the tray program),
# serves a copy of the demo site on a free loopback port (the copied program folder names
# it, so that several runs on one machine never meet), and runs the
# program with everything it writes below BUILD_DIR/demo-home.
#
#   scripts/run-demo.sh [--build BUILD_DIR] [WORDS...]
#
# WORDS are the program's own start-up words (a language such as "japan", "debug").
# With a display (X11 or Wayland) the window opens there and the script waits until
# it is closed. Without one the program runs on a private X server: the script saves
# a screenshot of the window, prints its path and closes the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build/release
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$build" --target program-folder demo-site wenlo
build=$(cd "$build" && pwd)
export TARVIK_PROGRAM_FOLDER=$build/program-folder
# The demo packages' scripts call the wenlo tool.
export PATH=$build/cli:$PATH

. scripts/session.sh
sandbox=$build/demo-home
session_sandbox "$sandbox"
trap session_end EXIT

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  session_private_site "$build"
  echo "run-demo: Tarvik Wenlo is starting on your display; it writes only below $sandbox"
  "$TARVIK_PROGRAM_FOLDER/Tarvik Wenlo" "$@"
  exit 0
fi

session_x 1366x768
session_bus
session_private_site "$build"
session_start_main "$@"
session_wait_painted
shot=$sandbox/tarvik-wenlo.png
session_shot "$shot"
session_close_window "Tarvik Wenlo"
session_wait_window "Tarvik Wenlo" gone
echo "run-demo: no display; Tarvik Wenlo ran on a private X server (1366x768)."
echo "run-demo: data folder: $XDG_DATA_HOME/TarvikWenlo"
ls "$XDG_DATA_HOME/TarvikWenlo"
echo "run-demo: screenshot: $shot"
