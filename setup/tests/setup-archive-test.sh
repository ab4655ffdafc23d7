#!/bin/sh
# The installer archive as users get it: README.txt at the top naming every package the
# programs need, every program stripped, and the build tree's own programs left with their
# symbols. Builds the setup-archive target of the build tree TREE; SOURCE is the checkout.
set -eu
tree=$1
source=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

build_log=$(mktemp)
if ! cmake --build "$tree" --target setup-archive > "$build_log" 2>&1; then
  tail -n 40 "$build_log" >&2
  rm -f "$build_log"
  fail "the setup-archive target did not build"
fi
rm -f "$build_log"
archive=$(ls "$tree"/TarvikWenlo-*-setup.tar.gz)
top=$(basename "$archive" .tar.gz)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar xzf "$archive" -C "$work"
readme="$work/$top/README.txt"
[ -s "$readme" ] || fail "no README.txt at the top of $archive"
grep -q '\./setup' "$readme" || fail "README.txt does not say how to start the installer"

# Program names hold blanks ("Tarvik Wenlo"): split the lists at line ends only.
newline='
'
IFS=$newline
programs=0
elf_files=""
for file in $(find "$work/$top" -type f); do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  programs=$((programs + 1))
  elf_files="$elf_files$file$newline"
  if readelf -S "$file" | grep -q -e '\.symtab' -e '\.debug_info'; then
    fail "${file#"$work/"} is not stripped"
  fi
done
[ "$programs" -ge 4 ] || fail "expected the installer, the main and tray programs and the uninstaller; found $programs programs"
readelf -S "$tree/setup-package/setup" | grep -q '\.symtab' || fail "the build tree's setup lost its symbols"

# The README names every package dpkg-shlibdeps derives from the programs.
if command -v dpkg-shlibdeps > /dev/null; then
  set --
  for file in $elf_files; do
    set -- "$@" "-e$file"
  done
  unset IFS
  depends=$(cd "$source" && dpkg-shlibdeps -O --ignore-missing-info "$@" 2> /dev/null | sed 's/^shlibs:Depends=//')
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"
  for package in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//' | tr -d ' '); do
    grep -q -w -- "$package" "$readme" || fail "README.txt does not name $package"
  done
else
  echo "dpkg-shlibdeps is not installed: the README's package list was not checked" >&2
fi
echo "PASS: $programs programs stripped, README.txt names what they need"
