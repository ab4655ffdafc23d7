#!/usr/bin/env bash
# Runs startup_bench on a private X server (1366x768: the 960x540 skin, an 880x500
# window) with a private session bus and the demo site on loopback, in a sandbox.
#
#   bench/startup/run-startup-bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-5}
cmake --build "$build" --target program-folder demo-site startup_bench bare_window > /dev/null
export TARVIK_PROGRAM_FOLDER=$build/program-folder
. "$root/scripts/session.sh"
session_sandbox "$build/bench-startup-home"
trap session_end EXIT
session_x 1366x768
session_bus
session_private_site "$build"
"$build/bench/startup/startup_bench" "$TARVIK_PROGRAM_FOLDER/Tarvik Wenlo" "$build/bench/startup/bare_window" "$rounds"
