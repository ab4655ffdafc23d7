#!/usr/bin/env bash
# Runs startup_bench on Wayland: weston (its X11 backend, as a window of a private X
# server) with a 1366x768 output (the 960x540 skin, an 880x500 window), both programs on
# Qt's Wayland platform, a private session bus and the demo site on loopback, in a
# sandbox. The same measurement as run-startup-bench.sh on X11.
#
#   bench/startup/run-startup-bench-wayland.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-5}
if ! command -v weston > /dev/null; then
  echo "run-startup-bench-wayland: weston is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi
cmake --build "$build" --target program-folder demo-site startup_bench bare_window > /dev/null
export TARVIK_PROGRAM_FOLDER=$build/program-folder
. "$root/scripts/session.sh"
session_sandbox "$build/bench-startup-wayland-home"
trap session_end EXIT
session_x 1366x768
session_bus
session_private_site "$build"

socket=wl-bench
printf '[shell]\nbackground-color=0xff00cc00\npanel-position=none\n' > "$TMPDIR/weston.ini"
weston --backend=x11-backend.so --width=1366 --height=768 --socket=$socket --idle-time=0 \
  --config="$TMPDIR/weston.ini" > "$TMPDIR/weston.log" 2>&1 &
_session_pids+=($!)
# Ready once weston's desktop (a client of its own, which starts after the socket) has
# drawn its colour, away from where weston draws its pointer (the corner or the middle): a
# window that comes earlier may never be shown.
desktop_drawn() {
  [ -S "$XDG_RUNTIME_DIR/$socket" ] &&
    import -window root -crop 1x1+1000+600 +repage -depth 8 txt:- 2> /dev/null | grep -qi '#00CC00'
}
for _ in $(seq 300); do
  desktop_drawn && break
  sleep 0.1
done
if ! desktop_drawn; then
  echo "run-startup-bench-wayland: weston did not draw its desktop; see $TMPDIR/weston.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
echo "on Wayland: $(weston --version)"
"$build/bench/startup/startup_bench" "$TARVIK_PROGRAM_FOLDER/Tarvik Wenlo" "$build/bench/startup/bare_window" "$rounds"
