#!/usr/bin/env bash
# Builds the Debian package tarvik-wenlo from an optimised build tree, without
# compiling the suite again when the tree is already built.
#
#   scripts/package-deb.sh [BUILD_TREE]     (default: build/release)
#
# A tree that does not exist yet is configured and built there. The packages (.deb,
# the -dbgsym .deb with the debug symbols, .buildinfo, .changes) land in build/deb/.
# The catalog address is baked into the skin at build time (TARVIK_SKIN_SITE); the
# script prints the one this package carries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

tree=${1:-build/release}
mkdir -p "$tree"
tree=$(cd "$tree" && pwd)
out=$root/build/deb
version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(TarvikWenlo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "${version%%-*}" != "$project_version" ]; then
  echo "package-deb: debian/changelog says $version, CMakeLists.txt says $project_version" >&2
  exit 1
fi

# dpkg-buildpackage writes its results beside the source folder; ours are moved from
# there, so earlier ones are cleared first.
parent=$(dirname "$root")
results=("$parent"/tarvik-wenlo_"$version"_* "$parent"/tarvik-wenlo-dbgsym_"$version"_*)
rm -f "${results[@]}"

TARVIK_BUILD_TREE=$tree dpkg-buildpackage -us -uc -b

mkdir -p "$out"
rm -f "$out"/tarvik-wenlo*_"$version"_*
mv "$parent"/tarvik-wenlo_"$version"_* "$parent"/tarvik-wenlo-dbgsym_"$version"_* "$out"/
# debhelper's work files go; the build tree stays.
debian/rules clean > /dev/null
address=$(sed -n 's/^TARVIK_SKIN_SITE:STRING=//p' "$tree/CMakeCache.txt")
echo "package-deb: packaged $tree"
echo "package-deb: the catalog comes from $address"
case $address in
  http://127.0.0.1:*|http://localhost:*)
    echo "package-deb: that is the loopback demo site; serve it with: scripts/serve-demo.sh $tree" ;;
esac
ls -l "$out"/tarvik-wenlo*_"$version"_*
