#!/usr/bin/env bash
# Screenshots of the real programs on a private X server, for looking at every window
# in several languages and at each skin resolution.
#
#   scripts/screenshots.sh [--build BUILD_DIR] [GROUP...]
#
# Saves PNG files in BUILD_DIR/screenshots/ and prints their paths. Without GROUP every
# group runs. The scenes are the test program tarvik_screenshots (tests/e2e), which
# CTest runs under the label "screenshots"; a group here is a filter on its scenes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build/release
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi

declare -A scenes_of=(
  [main_window]='Screens/MainWindowScreenshot.*'
  [settings_menu]='Screenshots.SettingsMenuAndVersionPopup'
  [download_failure]='Screenshots.DownloadFailurePopup'
  [gallery]='Screenshots.WidgetGallery'
  [setup]='Screenshots.SetupSteps:Screenshots.SetupLanguageList'
  [uninstaller]='Screenshots.UninstallerPages'
  [panel]='Screenshots.DevicePanel'
  [wayland]='Screenshots.Wayland'
  [2x]='Screenshots.DoubleDensity'
)
filter='*'
if [ $# -gt 0 ]; then
  filter=
  for group in "$@"; do
    if [ -z "${scenes_of[$group]:-}" ]; then
      echo "screenshots: no group \"$group\"; groups: ${!scenes_of[*]}" >&2
      exit 2
    fi
    filter=${filter:+$filter:}${scenes_of[$group]}
  done
fi

cmake --build "$build" --target tarvik_screenshots > /dev/null
out=$(cd "$build" && pwd)/screenshots
mkdir -p "$out"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
GTEST_FILTER=$filter ctest --test-dir "$build" -L screenshots -R '^tarvik_screenshots$' --output-on-failure
find "$out" -name '*.png' -newer "$marker" | sort
