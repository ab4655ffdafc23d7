# Shell helpers for trying the real main program by hand: a sandbox, a private X server
# (Xvfb), a private session bus and the demo site on loopback. Sourced by run-demo.sh (and
# by the package check and the start-up benchmark, which need the same start). Tests
# start the programs through the C++ end-to-end harness (tests/e2e) instead. Every
# process started here is ended by its pid in session_end.
#
#   . scripts/session.sh
#   session_sandbox FOLDER          HOME, XDG_*, TMPDIR and TARVIK_ROOT below FOLDER
#   session_x WIDTHxHEIGHT          starts Xvfb, exports DISPLAY
#   session_bus                     starts a private session bus
#   session_demo_site BUILD         serves BUILD/demo-site where the skin expects it
#   session_private_site BUILD      serves a copy of the demo site on a free port and
#                                   points a copy of the program folder at it
#   session_start_main ARGS...      starts the main program of $TARVIK_PROGRAM_FOLDER
#   session_start_program PROGRAM ARGS...  starts that main program from elsewhere
#   session_wait_painted            waits until the main window has painted once
#   session_window_exists TITLE     true while a window with that title exists
#   session_close_window TITLE      asks that window to close (window directory)
#   session_wait_window TITLE [gone]  waits until that window is listed (or is gone)
#   session_shot FILE               saves the whole screen as a PNG
#   session_end                     ends everything started here

_session_pids=()

session_sandbox() {
  local root=$1
  mkdir -p "$root"/home "$root"/runtime "$root"/tmp "$root"/machine
  chmod 700 "$root"/runtime
  export HOME=$root/home TMPDIR=$root/tmp TARVIK_ROOT=$root/machine
  export XDG_DATA_HOME=$root/home/.local/share XDG_CONFIG_HOME=$root/home/.config
  export XDG_CACHE_HOME=$root/home/.cache XDG_DESKTOP_DIR=$root/home/Desktop
  # A Wayland display is named relative to the runtime folder; keep it reachable.
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
  fi
  export XDG_RUNTIME_DIR=$root/runtime
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY ALL_PROXY all_proxy
}

session_x() {
  local size=$1 fifo display
  fifo=$(mktemp -u "$TMPDIR/xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3> "$fifo" 2> /dev/null &
  _session_pids+=($!)
  read -r display < "$fifo"
  rm -f "$fifo"
  export DISPLAY=:$display
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

session_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<< "$out")
  _session_pids+=("$(sed -n 2p <<< "$out")")
}

# The address the skin was built with (TARVIK_SKIN_SITE of the build tree).
session_site_address() {
  local address
  address=$(sed -n 's/^TARVIK_SKIN_SITE:STRING=//p' "$1/CMakeCache.txt" 2> /dev/null || true)
  echo "${address:-http://127.0.0.1:8765/}"
}

session_demo_site() {
  local build=$1 address
  address=$(session_site_address "$build")
  "$(dirname "${BASH_SOURCE[0]}")/serve-demo.sh" "$build" > "$TMPDIR/serve-demo.log" 2>&1 &
  _session_site_pid=$!
  _session_pids+=($_session_site_pid)
  for _ in $(seq 100); do
    curl -s -o /dev/null "${address}DeviceInfoList.csv" && return 0
    if ! kill -0 "$_session_site_pid" 2> /dev/null; then
      echo "session: the demo site did not start:" >&2
      cat "$TMPDIR/serve-demo.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "session: the demo site does not answer at $address" >&2
  return 1
}

# Several runs on one machine must not meet on the skin's fixed port: the site and
# the program folder are copied into the sandbox with that address replaced by a free
# port of this session.
session_private_site() {
  local build=$1 address root port=
  address=$(session_site_address "$build")
  root=$(dirname "$TMPDIR")
  rm -rf "$root/site" "$root/program"
  cp -r "$build/demo-site" "$root/site"
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/site" > "$TMPDIR/site.log" 2>&1 &
  _session_site_pid=$!
  _session_pids+=($_session_site_pid)
  for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$TMPDIR/site.log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "session: the private demo site did not start" >&2
    return 1
  fi
  SESSION_SITE_ADDRESS=http://127.0.0.1:$port/
  grep -rlF "$address" "$root/site" | xargs -r sed -i "s#$address#$SESSION_SITE_ADDRESS#g"
  session_sign_site "$build" "$root/site"
  cp -r "$TARVIK_PROGRAM_FOLDER" "$root/program"
  find "$root/program" -name Strings.xml -print0 | xargs -0 sed -i "s#$address#$SESSION_SITE_ADDRESS#g"
  export TARVIK_PROGRAM_FOLDER=$root/program
}

# The catalog files name the site's address, so a copy served elsewhere is signed again
# with the build tree's demo key (the program folder holds its public half).
session_sign_site() {
  local build=$1 site=$2 name
  [ -f "$build/demo-keys/catalog-demo.key" ] || return 0
  for name in DeviceInfoList.csv DownloadInfo.csv; do
    "$build/cli/wenlo" catalog sign --key "$build/demo-keys/catalog-demo.key" "$site/$name" || return 1
  done
}

session_start_main() {
  session_start_program "$TARVIK_PROGRAM_FOLDER/Tarvik Wenlo" "$@"
}

# Starts PROGRAM (the main program, wherever it is installed) with its output in
# $TMPDIR/main.log and its first-paint report turned on (logging category tarvik.startup).
session_start_program() {
  QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}tarvik.startup.info=true" "$@" \
    > "$TMPDIR/main.log" 2>&1 &
  _session_main_pid=$!
  _session_pids+=($_session_main_pid)
}

# The main window reports its first paint ("tarvik.startup: first paint at ..."); its
# start (the catalog downloads, the catalog, the panel) runs after that paint, listed as
# "Tarvik BUSY_DLG" until it has ended. A failure popup holds the start: answer it
# before waiting here.
session_wait_painted() {
  for _ in $(seq 300); do
    if grep -q "tarvik.startup: first paint at " "$TMPDIR/main.log" 2> /dev/null; then
      _session_wait_started
      return
    fi
    if ! kill -0 "$_session_main_pid" 2> /dev/null; then
      echo "session: the main program ended before painting:" >&2
      cat "$TMPDIR/main.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "session: the main window did not paint within 30 s" >&2
  return 1
}

_session_wait_started() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 0
  for _ in $(seq 600); do
    session_window_exists "Tarvik BUSY_DLG" || return 0
    sleep 0.1
  done
  echo "session: the main program's start did not end within 60 s" >&2
  return 1
}

# The bus name of a window title: io.tarvik.Window.t + the title's UTF-8 in hex.
_session_bus_name() {
  printf 'io.tarvik.Window.t%s' "$(printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n')"
}

session_window_exists() {
  local answer
  answer=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner "string:$(_session_bus_name "$1")" 2> /dev/null) || return 1
  grep -q 'boolean true' <<< "$answer"
}

session_close_window() {
  local name
  name=$(_session_bus_name "$1")
  dbus-send --session --type=method_call --dest="$name" "/${name//.//}" io.tarvik.Window.Close
}

# Waits until a window with TITLE exists (or, with "gone", until none does).
session_wait_window() {
  local title=$1 want=${2:-there}
  for _ in $(seq 300); do
    if session_window_exists "$title"; then
      [ "$want" = there ] && return 0
    else
      [ "$want" = gone ] && return 0
    fi
    sleep 0.1
  done
  echo "session: window \"$title\" is not $want after 30 s" >&2
  return 1
}

session_shot() {
  # Let the X server finish drawing what the programs sent before the grab.
  xdpyinfo > /dev/null 2>&1 || true
  import -window root "$1"
}

session_end() {
  local i
  # The tray program was started by the main program, not from here: ask both to go.
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    for title in "Tarvik Wenlo" "Tarvik Wenlo Glimmet"; do
      if session_window_exists "$title"; then
        session_close_window "$title" || true
        session_wait_window "$title" gone 2> /dev/null || true
      fi
    done
  fi
  for ((i = ${#_session_pids[@]} - 1; i >= 0; i--)); do
    kill "${_session_pids[i]}" 2> /dev/null || true
  done
  for ((i = ${#_session_pids[@]} - 1; i >= 0; i--)); do
    wait "${_session_pids[i]}" 2> /dev/null || true
  done
  _session_pids=()
}
