#!/usr/bin/env bash
# CI for the Debian package, on a throwaway machine as root: builds the package from an
# optimised build tree, lints it, installs it, starts the installed program on a
# private X server against the demo site until its window paints, validates the
# installed desktop entry and AppStream metadata, purges the package and checks that
# nothing it installed is left.
#
#   scripts/ci-package.sh [BUILD_TREE]      (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

tree=${1:-build/release}
if [ "$(id -u)" -ne 0 ]; then
  echo "ci-package: installs and purges a package: run as root on a throwaway machine" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' tarvik-wenlo 2> /dev/null | grep -q installed; then
  echo "ci-package: tarvik-wenlo is installed already; purge it first" >&2
  exit 1
fi

scripts/package-deb.sh "$tree"
tree=$(cd "$tree" && pwd)
version=$(dpkg-parsechangelog -S Version)
deb=$(ls build/deb/tarvik-wenlo_"$version"_*.deb)
changes=$(ls build/deb/tarvik-wenlo_"$version"_*.changes)

echo "ci-package: lintian"
lintian --fail-on error,warning --display-info "$changes"
echo "ci-package: installed size $(dpkg-deb -f "$deb" Installed-Size) KiB, package $(stat -c %s "$deb") bytes"

# The package's own scripts (dh's snippets only) are listed, so that a purge's duty is plain.
for script in preinst postinst prerm postrm; do
  if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx "./$script"; then
    echo "ci-package: the package runs a $script:"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script"
  fi
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
purged=false
trap '$purged || DEBIAN_FRONTEND=noninteractive apt-get purge -y tarvik-wenlo > /dev/null' EXIT
dpkg -L tarvik-wenlo > build/deb/installed-files.txt

echo "ci-package: desktop entry and AppStream metadata"
desktop-file-validate /usr/share/applications/io.tarvik.Wenlo.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.tarvik.Wenlo.metainfo.xml
for size in scalable 48x48 128x128 256x256; do
  ls /usr/share/icons/hicolor/$size/apps/io.tarvik.Wenlo.* > /dev/null
done

echo "ci-package: /usr/bin/tarvik-wenlo against the demo site"
(
  . scripts/session.sh
  session_sandbox "$tree/package-home"
  trap session_end EXIT
  session_x 1366x768
  session_bus
  cmake --build "$tree" --target demo-site > /dev/null
  session_demo_site "$tree"
  session_start_program /usr/bin/tarvik-wenlo
  session_wait_painted
  # Docks match the window to the desktop entry by its class on X11.
  wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/io.tarvik.Wenlo.desktop)
  window=$(xdotool search --pid "$_session_main_pid" --name '^Tarvik Wenlo$' | head -1)
  class=$(xprop -id "$window" WM_CLASS)
  echo "ci-package: window $window: $class"
  if [[ "$class" != *"\"$wm_class\""* ]]; then
    echo "ci-package: the window's class is not \"$wm_class\" (StartupWMClass)" >&2
    exit 1
  fi
  session_close_window "Tarvik Wenlo"
  session_wait_window "Tarvik Wenlo" gone
)

echo "ci-package: purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y tarvik-wenlo
purged=true
# A path the package listed may stay only as a folder that another package owns.
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" > /dev/null 2>&1; then
    continue
  fi
  left+=("$path")
done < build/deb/installed-files.txt
if [ ${#left[@]} -gt 0 ]; then
  echo "ci-package: left after the purge:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
echo "ci-package: passed"
