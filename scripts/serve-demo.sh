#!/usr/bin/env bash
# Serves the demo catalog, device pictures, packages and web pages on the loopback
# address that the default skin names (CSV_LINK, CSV_UPDATE_LINK), so that the main
# program can be tried end to end without the maker's servers.
#
#   scripts/serve-demo.sh [BUILD_DIR]     (default: build/release)
#
# The site is laid out by the build (target demo-site). The packages' scripts call
# the wenlo tool: put BUILD_DIR/cli on the PATH of the main program, or set WENLO.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
site=$build/demo-site
if [ ! -f "$site/DeviceInfoList.csv" ]; then
  echo "serve-demo: no demo site in $build; build it with: cmake --build $build --target demo-site" >&2
  exit 1
fi
# The address the skin was built with; the site must be served there.
address=$(sed -n 's/^TARVIK_SKIN_SITE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
address=${address:-http://127.0.0.1:8765/}
hostport=${address#http://}
hostport=${hostport%%/*}
host=${hostport%:*}
port=${hostport##*:}
if [ "$host" != "127.0.0.1" ] && [ "$host" != "localhost" ]; then
  echo "serve-demo: the skin names $address, which is not a loopback address" >&2
  exit 1
fi
echo "serve-demo: serving $site at $address (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
