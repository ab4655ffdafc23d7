# Shared by the demo package scripts of Tarvik devices. The package's device.conf
# gives NAME, KEY (the uninstall key's name), VERSION, FIRST_VERSION, PROGRAM and
# FIRMWARE. The registry store is reached through the suite's wenlo tool, found as
# $WENLO or on the PATH.

run_wenlo() {
  tool=${WENLO:-}
  if [ -z "$tool" ]; then
    tool=$(command -v wenlo || true)
  fi
  if [ -z "$tool" ]; then
    echo "$0: cannot find the wenlo tool; put it on the PATH or name it in WENLO" >&2
    exit 1
  fi
  "$tool" "$@"
}

uninstall_key() {
  printf 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s' "$KEY"
}

# The device program's folder, ending in "/": below TARVIK_ROOT when the suite is
# relocated (tests), else in the user's data folder.
device_folder() {
  printf '%s/TarvikDevices/%s/' "${TARVIK_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}" "$KEY"
}

# Copies the program and the uninstaller into the device folder and registers
# version $1 in the uninstall registry.
install_program() {
  folder=$(device_folder)
  mkdir -p "${folder}bin"
  cp "$here/program" "${folder}bin/$PROGRAM"
  # A running device program cannot be written over ("Text file busy"): the new one
  # takes its name by a rename, and the running one goes on from the old file.
  cp "$here/tarvik-demo-device" "${folder}bin/.tarvik-demo-device.new"
  chmod 755 "${folder}bin/.tarvik-demo-device.new"
  mv -f "${folder}bin/.tarvik-demo-device.new" "${folder}bin/tarvik-demo-device"
  cp "$here/uninstall" "$here/common.sh" "$here/device.conf" "$folder"
  chmod 755 "${folder}bin/$PROGRAM" "${folder}uninstall"
  key=$(uninstall_key)
  run_wenlo reg set "$key" DisplayName "$NAME"
  run_wenlo reg set "$key" DisplayVersion "$1"
  run_wenlo reg set "$key" Publisher "Tarvik"
  run_wenlo reg set "$key" InstallLocation "$folder"
  run_wenlo reg set "$key" UninstallString "${folder}uninstall"
  echo "$NAME $1 installed in $folder"
}

# Asks a running device program to end by closing its window, found on the session bus
# by its title (bus name io.tarvik.Window.t + the title's bytes in hex digits). Nothing
# happens when no bus, no dbus-send or no such window is there.
close_device_program() {
  if [ -z "${TITLE:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || ! command -v dbus-send >/dev/null 2>&1; then
    return 0
  fi
  hex=$(printf '%s' "$TITLE" | od -An -v -tx1 | tr -d ' \n')
  dbus-send --session --type=method_call "--dest=io.tarvik.Window.t$hex" "/io/tarvik/Window/t$hex" \
    io.tarvik.Window.Close >/dev/null 2>&1 || true
}
