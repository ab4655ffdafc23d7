#!/usr/bin/env bash
# Runs startup_bench on a private X server (1366x768: the 960x540 skin, an 880x500
# window) with a private session bus and the demo site on loopback, in a sandbox.
#
#   bench/startup/run-startup-bench.sh [BUILD_DIR] [ROUNDS] [--silent-server]
#
# With --silent-server the catalog addresses lead to a loopback server that accepts
# every connection and never answers, as a blackholed or captive network does.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-5}
silent=${3:-}
cmake --build "$build" --target program-folder demo-site startup_bench bare_window > /dev/null
export TARVIK_PROGRAM_FOLDER=$build/program-folder
. "$root/scripts/session.sh"
session_sandbox "$build/bench-startup-home"
trap session_end EXIT
session_x 1366x768
session_bus
session_private_site "$build"
if [ "$silent" = "--silent-server" ]; then
  python3 -u -c '
import socket
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(64)
print(server.getsockname()[1], flush=True)
held = []
while True:
    held.append(server.accept()[0])
' > "$TMPDIR/silent.port" &
  _session_pids+=($!)
  until [ -s "$TMPDIR/silent.port" ]; do sleep 0.1; done
  find "$TARVIK_PROGRAM_FOLDER" -name Strings.xml -print0 |
    xargs -0 sed -i "s#$SESSION_SITE_ADDRESS#http://127.0.0.1:$(cat "$TMPDIR/silent.port")/#g"
  echo "catalog server: accepts and never answers"
fi
"$build/bench/startup/startup_bench" "$TARVIK_PROGRAM_FOLDER/Tarvik Wenlo" "$build/bench/startup/bare_window" "$rounds"
