#!/usr/bin/env bash
# Builds the suite and runs what the main program does at start, on the bundled demo
# catalog: serves the demo site on loopback, downloads "DeviceInfoList.csv" and
# "DownloadInfo.csv" from the addresses the default skin names into the data folder,
# and lists the devices the panel would show. The main program's window is not built
# yet; until it is, the wenlo tool runs these steps.
#
#   scripts/run-demo.sh [BUILD_DIR]     (default: build/release)
#
# Everything the demo writes (data folder, registry store) stays below
# BUILD_DIR/demo-home, never in the user's own folders.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$build"
wenlo=$PWD/$build/cli/wenlo

demo_home=$PWD/$build/demo-home
export HOME=$demo_home XDG_DATA_HOME=$demo_home/.local/share TARVIK_ROOT=$demo_home/machine
unset http_proxy HTTP_PROXY ALL_PROXY all_proxy
data=$XDG_DATA_HOME/TarvikWenlo
mkdir -p "$data"

scripts/serve-demo.sh "$build" > /dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

strings=$build/default-skin/program/Lang/EN/Strings.xml
catalog_link=$("$wenlo" xml text "$strings" MAIN CSV_LINK)
update_link=$("$wenlo" xml text "$strings" MAIN CSV_UPDATE_LINK)
for attempt in $(seq 50); do
  curl -s -o /dev/null "$catalog_link" && break
  sleep 0.1
done

echo "== the catalog, downloaded as at every start"
"$wenlo" fetch "$catalog_link" "$data/DeviceInfoList.csv"
"$wenlo" fetch "$update_link" "$data/DownloadInfo.csv"
echo "== latest version and update address"
"$wenlo" update-info "$data/DownloadInfo.csv"
echo "== the devices of the catalog (--debug lists those neither plugged in nor installed too)"
"$wenlo" devices --debug
