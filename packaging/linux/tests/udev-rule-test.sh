#!/usr/bin/env bash
# Runs udevadm's rule engine over fake raw HID nodes (umockdev) with the package's udev
# rule in place: the maker's nodes get the uaccess tag, no other vendor's node does.
#
#   udev-rule-test.sh RULE_FILE DEVICES_FILE
#
# udevadm reads rules from /etc/udev/rules.d and writes its database below /run: the
# test runs in its own mount namespace with the rule's folder over the first and an
# empty /run, so the machine's rules folder and udev database stay untouched.
# DEVICES_FILE (umockdev) holds raw HID nodes without device numbers, so that udevadm
# makes no /dev links.
# Exit 77 (skipped) where udevadm, umockdev or a private mount namespace is missing.
set -euo pipefail

rule=$(realpath "$1")
devices=$(realpath "$2")

for tool in udevadm umockdev-run unshare; do
  if ! command -v "$tool" > /dev/null; then
    echo "udev-rule-test: $tool is missing (install udev, umockdev and util-linux)" >&2
    exit 77
  fi
done

if [ "${UDEV_RULE_TEST_INSIDE:-}" != 1 ]; then
  if ! unshare --map-root-user --mount true 2> /dev/null; then
    echo "udev-rule-test: no private mount namespace here" >&2
    exit 77
  fi
  exec env UDEV_RULE_TEST_INSIDE=1 unshare --map-root-user --mount "$0" "$@"
fi

rules=$(mktemp -d)
trap 'rm -rf "$rules"' EXIT
cp "$rule" "$rules/"
mount -t tmpfs tmpfs /run
mount --bind "$rules" /etc/udev/rules.d

tags_of() {
  local out
  out=$(umockdev-run --device "$devices" -- udevadm test --action=add "/sys/class/hidraw/$1" 2>&1) || {
    echo "udev-rule-test: udevadm test failed on $1:" >&2
    echo "$out" >&2
    return 1
  }
  # udevadm must have read the rule, or an empty result would prove nothing.
  grep -q "Reading rules file: /etc/udev/rules.d/$(basename "$rule")" <<< "$out" || {
    echo "udev-rule-test: udevadm did not read the rule" >&2
    return 1
  }
  sed -n 's/^TAGS=//p' <<< "$out"
}

failures=0
check() {
  local node=$1 expect=$2 what=$3 tags
  tags=$(tags_of "$node") || { failures=$((failures + 1)); return; }
  if [[ "$tags" == *:uaccess:* ]]; then got=tagged; else got=untagged; fi
  if [ "$got" = "$expect" ]; then
    echo "ok: $what ($node) is $got"
  else
    echo "FAIL: $what ($node) is $got, expected $expect (TAGS=$tags)" >&2
    failures=$((failures + 1))
  fi
}

check hidraw0 tagged "the maker's mouse over USB"
check hidraw1 tagged "the maker's mouse over Bluetooth"
check hidraw2 untagged "another vendor's mouse"
check hidraw3 untagged "another vendor's device with the maker's id as product id"
exit $((failures > 0))
