#!/usr/bin/env bash
# End to end: the real main program on a private X server and session bus, with the
# demo site served on a free loopback port, everything in a fresh sandbox.
#
# Environment: TARVIK_PROGRAM_FOLDER (the laid-out program folder), TARVIK_DEMO_SITE,
# TARVIK_SOURCE_DIR.
set -euo pipefail

. "$TARVIK_SOURCE_DIR/scripts/session.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-main-e2e.XXXXXX")
session_sandbox "$work"
cleanup() {
  session_end
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# The demo site on a port of its own, so that other runs on this machine do not meet;
# the program folder's copy names that port.
build=$(dirname "$TARVIK_DEMO_SITE")
session_private_site "$build"
program=$TARVIK_PROGRAM_FOLDER

session_x 1366x768
session_bus
data=$XDG_DATA_HOME/TarvikWenlo

echo "== start with the site served"
session_start_main
session_wait_painted
# The window paints first; the start (downloads, catalog, panel) runs after it.
check "the start ends" session_wait_window "Tarvik BUSY_DLG" gone
check "the catalog is downloaded into the data folder" cmp -s "$work/site/DeviceInfoList.csv" "$data/DeviceInfoList.csv"
check "the update information is downloaded" cmp -s "$work/site/DownloadInfo.csv" "$data/DownloadInfo.csv"
check "the program folder holds the maker's key" test -s "$program/Keys/catalog-keys.txt"
check "the accepted catalog's serial is recorded" grep -q " DeviceInfoList.csv\$" "$data/CatalogState.txt"
check "the window is published as \"Tarvik Wenlo\"" session_window_exists "Tarvik Wenlo"
check "no failure popup" bash -c "! xdotool search --name '^Tarvik WARN_DLG\$' > /dev/null 2>&1"
if [ -x "$program/glimmet" ]; then
  check "the tray program runs" session_wait_window "Tarvik Wenlo Glimmet"
  check "the tray program was started once" test "$(pgrep -c -f "^$program/glimmet")" = 1
fi

echo "== a second copy ends at once, without opening the display"
set +e
env -u DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$program/Tarvik Wenlo" > "$work/second.log" 2>&1
second=$?
set -e
check "the second copy ended by itself with 0 (got $second)" test "$second" = 0
check "the second copy said nothing" test ! -s "$work/second.log"
check "the first copy still runs" kill -0 "$_session_main_pid"

echo "== Close over the bus ends it"
session_close_window "Tarvik Wenlo"
set +e
wait "$_session_main_pid"
status=$?
set -e
check "the program ended with 0 after Close (got $status)" test "$status" = 0
check "its title is gone" session_wait_window "Tarvik Wenlo" gone

# Starts the program on a catalog the signature check must refuse: one popup, the
# earlier catalog kept byte for byte, and nothing the refused catalog names fetched.
start_on_refused_catalog() {
  local what=$1 reason=$2
  cp "$data/DeviceInfoList.csv" "$work/catalog-before"
  cp "$data/CatalogState.txt" "$work/state-before" || true
  : > "$TMPDIR/site.log"
  session_start_main
  check "$what: a failure popup opens" session_wait_window "Tarvik WARN_DLG"
  session_close_window "Tarvik WARN_DLG"
  session_wait_painted
  check "$what: the program says why" grep -q "DeviceInfoList.csv refused: $reason" "$TMPDIR/main.log"
  check "$what: the earlier catalog is kept" cmp -s "$work/catalog-before" "$data/DeviceInfoList.csv"
  check "$what: the recorded serials stay" cmp -s "$work/state-before" "$data/CatalogState.txt"
  check "$what: nothing it names was fetched" bash -c "! grep -q 'GET /packages/Refused' '$TMPDIR/site.log'"
  check "$what: nothing is left beside the catalog" bash -c "! ls -A '$data' | grep -q unverified"
  session_close_window "Tarvik Wenlo"
  wait "$_session_main_pid" || true
}
cp "$work/site/DeviceInfoList.csv" "$work/catalog-served"
# The attacker's row names a package of its own for a device of the maker.
refused_row="Refused,2516,7777,0,Mouse,RefusedKey,9.9,${SESSION_SITE_ADDRESS}packages/Refused.zip,,,,,,install,update,,,,"

echo "== a catalog changed after signing is refused"
printf '%s\r\n' "$refused_row" >> "$work/site/DeviceInfoList.csv"
start_on_refused_catalog "changed catalog" "the file has"

echo "== an older catalog, validly signed, is refused"
# An earlier publication: signed by the maker, but with a lower serial than the one accepted.
{ head -n 1 "$work/catalog-served"; printf '%s\r\n' "$refused_row"; } > "$work/site/DeviceInfoList.csv"
session_sign_site "$build" "$work/site" --serial 1
start_on_refused_catalog "older catalog" "serial 1 is lower"
cp "$work/catalog-served" "$work/site/DeviceInfoList.csv"
session_sign_site "$build" "$work/site"

echo "== start with the site stopped"
session_stop_demo_site
cp "$data/DeviceInfoList.csv" "$work/catalog-before"
session_start_main
check "a failure popup opens" session_wait_window "Tarvik WARN_DLG"
session_close_window "Tarvik WARN_DLG"
session_wait_painted
check "the popup was the only one" bash -c "! xdotool search --name '^Tarvik WARN_DLG\$' > /dev/null 2>&1"
check "the earlier catalog is kept" cmp -s "$work/catalog-before" "$data/DeviceInfoList.csv"
session_close_window "Tarvik Wenlo"
wait "$_session_main_pid" || true

echo "== closing the main program while its failure popup is open"
session_start_main
session_wait_window "Tarvik WARN_DLG"
session_close_window "Tarvik Wenlo"
set +e
timeout 30 tail --pid="$_session_main_pid" -f /dev/null
ended=$?
set -e
check "the program ended (the popup went first)" test "$ended" = 0
check "no popup is left" session_wait_window "Tarvik WARN_DLG" gone

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the programs said:" >&2
  cat "$TMPDIR/main.log" >&2 || true
  exit 1
fi
echo "all checks passed"
