#!/usr/bin/env bash
# Screenshots of the real programs on a private X server, for looking at every window
# in several languages and at each skin resolution.
#
#   scripts/screenshots.sh [--build BUILD_DIR] [GROUP...]
#
# Saves PNG files in BUILD_DIR/screenshots/ and prints their paths. Without GROUP
# every group runs. Each window group is one function shoot_<group> below; add a new
# group by writing its function and naming it in the list `groups`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build/release
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi
cmake --build "$build" --target program-folder demo-site wenlo > /dev/null
build=$(cd "$build" && pwd)
export TARVIK_PROGRAM_FOLDER=$build/program-folder
export PATH=$build/cli:$PATH
out=$build/screenshots
mkdir -p "$out"

. scripts/session.sh

# Screen widths and the skin resolution folder each one selects.
declare -A resolution_of=([1366x768]=960x540 [1920x1080]=1366x768 [2560x1440]=1920x1080)
screens=(1366x768 1920x1080 2560x1440)
languages=(en japan thailand russian)

# A fresh sandbox, X server and session bus for one group at one screen size.
begin() {
  local name=$1 screen=$2
  export TARVIK_PROGRAM_FOLDER=$build/program-folder
  session_sandbox "$build/screenshots-home/$name-$screen"
  rm -rf "$XDG_DATA_HOME/TarvikWenlo"
  session_x "$screen"
  session_bus
}

end() {
  session_end
}

shot() {
  session_shot "$out/$1.png"
  echo "$out/$1.png"
}

# The rectangle of a control of the main window (left top right bottom width height).
main_rect() {
  wenlo xml rect "$TARVIK_PROGRAM_FOLDER/Skins/$1/Buttons.xml" MAIN "$2"
}

main_window_id() {
  xdotool search --onlyvisible --name '^Tarvik Wenlo$' | head -1
}

# Clicks at X Y of the main window's client area.
click_main() {
  xdotool mousemove --window "$(main_window_id)" "$1" "$2" click 1
}

# Waits until an X window with exactly TITLE is visible.
wait_x_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "screenshots: no window \"$1\"" >&2
  return 1
}

close_main() {
  session_close_window "Tarvik Wenlo"
  session_wait_window "Tarvik Wenlo" gone
}

# The main window at each resolution in each language.
shoot_main_window() {
  local screen language
  for screen in "${screens[@]}"; do
    begin main "$screen"
    session_private_site "$build"
    for language in "${languages[@]}"; do
      session_start_main "$language"
      session_wait_painted
      shot "main-${resolution_of[$screen]}-$language"
      close_main
    done
    end
  done
}

# The settings menu open, then the version popup chosen from it.
shoot_settings_menu() {
  local screen language folder setting
  for screen in 1366x768 1920x1080; do
    folder=${resolution_of[$screen]}
    begin menu "$screen"
    session_private_site "$build"
    for language in en japan; do
      session_start_main "$language"
      session_wait_painted
      read -r -a setting <<< "$(main_rect "$folder" BUTTON_SETTING)"
      click_main $(((setting[0] + setting[2]) / 2)) $(((setting[1] + setting[3]) / 2))
      sleep 0.3
      shot "menu-$folder-$language"
      # The first item shows the version; items start one pixel below the button.
      click_main $((setting[0] + 40)) $((setting[3] + 1 + 12))
      wait_x_window "Tarvik WARN_DLG"
      sleep 0.2
      shot "version-$folder-$language"
      session_close_window "Tarvik WARN_DLG" || true
      close_main
    done
    end
  done
}

# The download failure popup: the demo site is not served.
shoot_download_failure() {
  local language
  begin failure 1366x768
  session_private_site "$build"
  session_stop_demo_site
  for language in en russian thailand; do
    session_start_main "$language"
    wait_x_window "Tarvik WARN_DLG"
    sleep 0.2
    shot "download-failure-960x540-$language"
    close_main
  done
  end
}

# The widget gallery: real skinned windows of the toolkit with the buttons in each
# state, the list popup with a sub-list, the slider and the popups.
shoot_gallery() {
  local screen folder scene language gallery=$build/tools/gallery/tarvik-gallery pid
  cmake --build "$build" --target tarvik-gallery > /dev/null
  for screen in "${screens[@]}"; do
    folder=${resolution_of[$screen]}
    begin gallery "$screen"
    # The pointer rests outside every window, so that nothing shows hover by accident.
    xdotool mousemove 0 0
    for scene in buttons-normal buttons-hover buttons-pressed buttons-disabled buttons-toggled \
      menu warn warn-ok busy japan:buttons-normal japan:menu japan:warn thailand:warn-ok; do
      language=en
      if [ "${scene#*:}" != "$scene" ]; then
        language=${scene%%:*}
        scene=${scene#*:}
      fi
      rm -f "$TMPDIR/gallery-ready"
      TARVIK_GALLERY_READY_FILE=$TMPDIR/gallery-ready "$gallery" "$scene" "$language" \
        > "$TMPDIR/gallery.log" 2>&1 &
      pid=$!
      _session_pids+=("$pid")
      for _ in $(seq 100); do
        [ -s "$TMPDIR/gallery-ready" ] && break
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
      done
      if [ ! -s "$TMPDIR/gallery-ready" ]; then
        echo "screenshots: the gallery scene $scene did not show:" >&2
        cat "$TMPDIR/gallery.log" >&2
        return 1
      fi
      shot "gallery-$folder-$scene-$language"
      kill "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
    done
    end
  done
}

# The installer: its four steps at each resolution (English), and the language list
# open at each resolution in English, Japanese and Thai. The installer runs from the
# package the build lays out and installs into the sandbox.
setup_click() {
  local rect window
  read -r -a rect <<< "$(wenlo xml rect "$build/setup-package/Lang/EN/Skins/$1/Buttons.xml" "$2" "$3")"
  window=$(xdotool search --onlyvisible --name '^Tarvik Wenlo Setup$' | head -1)
  xdotool mousemove --window "$window" $(((rect[0] + rect[2]) / 2)) $(((rect[1] + rect[3]) / 2)) click 1
}

setup_log_has() {
  grep -q "$1" "$TMPDIR/setup.log"
}

# The built package with a few thousand small files more, so that copying lasts long
# enough to be caught half-way. The filler is made once; the package is fresh each run.
setup_big_package() {
  local package=$build/screenshots-home/setup-package-big filler=$build/screenshots-home/setup-filler i
  if [ ! -f "$filler/2999" ]; then
    rm -rf "$filler"
    mkdir -p "$filler"
    head -c 16384 /dev/zero > "$filler/0"
    for i in $(seq 1 2999); do
      cp "$filler/0" "$filler/$i"
    done
  fi
  rm -rf "$package"
  cp -a "$build/setup-package" "$package"
  cp -a "$filler" "$package/Setup/File/Filler"
  echo "$package"
}

shoot_setup() {
  local screen folder locale name package pid
  package=$(setup_big_package)
  for screen in "${screens[@]}"; do
    folder=${resolution_of[$screen]}
    begin setup "$screen"
    rm -rf "$TARVIK_ROOT"
    LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= "$package/setup" debug > "$TMPDIR/setup.log" 2>&1 &
    pid=$!
    _session_pids+=("$pid")
    wait_x_window "Tarvik Wenlo Setup"
    sleep 0.3
    shot "setup-$folder-1-main"
    setup_click "$folder" MAIN BUTTON_NEXT
    sleep 0.3
    shot "setup-$folder-2-folder"
    setup_click "$folder" MAIN BUTTON_NEXT
    # Copying: hold the installer once a few hundred filler files are copied, take the
    # picture, and let it go on.
    for _ in $(seq 600); do
      [ "$(grep -c 'Dest:.*/Filler/' "$TMPDIR/setup.log")" -ge 300 ] && break
      sleep 0.05
    done
    kill -STOP "$pid"
    shot "setup-$folder-3-install" || { kill -CONT "$pid"; return 1; }
    kill -CONT "$pid"
    for _ in $(seq 600); do
      setup_log_has "Switch Step:3" && break
      sleep 0.1
    done
    sleep 0.3
    shot "setup-$folder-4-finish"
    setup_click "$folder" FINISH BUTTON_DONE
    sleep 0.5
    session_close_window "true" 2> /dev/null || true
    end
  done
  for screen in "${screens[@]}"; do
    folder=${resolution_of[$screen]}
    for locale in en_US.UTF-8 ja_JP.UTF-8 th_TH.UTF-8; do
      name=${locale%%_*}
      begin setup-list "$screen"
      rm -rf "$TARVIK_ROOT"
      LANG=$locale LC_ALL= LC_MESSAGES= "$build/setup-package/setup" > "$TMPDIR/setup.log" 2>&1 &
      _session_pids+=($!)
      wait_x_window "Tarvik Wenlo Setup"
      sleep 0.3
      setup_click "$folder" MAIN BUTTON_SEL
      sleep 0.5
      shot "setup-$folder-list-$name"
      end
    done
  done
}

# Both pages of the uninstaller: the question, then (after Yes has removed nothing in
# the empty sandbox) the closing page with OK. It runs from a copy beside its list.
button_middle() {
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' |
    awk -F'[=,]' -v key="$2" '$1 == key && NF == 8 { print $3 + $5 / 2, $4 + $6 / 2 }'
}

# The middle of the closing page's OK button: No's height, centred under the text.
ok_middle() {
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' |
    awk -F'[=,]' '$1 == "MAIN" && NF == 8 { x = $3 + $5 / 2 } $1 == "NO" && NF == 8 { y = $4 + $6 / 2 }
      END { print int(x), y }'
}

shoot_uninstaller() {
  local language folder yes ok
  begin uninstaller 1366x768
  for language in EN Japanese Thailand; do
    folder=$TMPDIR/unist-$language
    mkdir -p "$folder"
    cp "$build/setup-package/Setup/unist/uninsTarvik Wenlo" "$folder/"
    cp "$build/setup-package/Setup/unist/Lang/$language/uninsTarvik Wenlo.dat" "$folder/"
    # The middle of a button: "height,left,top,width,height,face,flag".
    yes=$(button_middle "$folder/uninsTarvik Wenlo.dat" YES)
    ok=$(ok_middle "$folder/uninsTarvik Wenlo.dat")
    "$folder/uninsTarvik Wenlo" > "$TMPDIR/uninstaller.log" 2>&1 &
    _session_pids+=($!)
    wait_x_window "uninsTarvik Wenlo"
    xdotool mousemove 1300 700
    sleep 0.3
    shot "uninstaller-confirm-$language"
    # shellcheck disable=SC2086
    xdotool mousemove $yes click 1
    sleep 0.5
    shot "uninstaller-closing-$language"
    # shellcheck disable=SC2086
    xdotool mousemove $ok click 1
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^uninsTarvik Wenlo$' > /dev/null 2>&1 || break
      sleep 0.1
    done
  done
  end
}

# The rectangle of a control of the device panel, which lies at the main window's (0, 0).
panel_rect() {
  wenlo xml rect "$TARVIK_PROGRAM_FOLDER/Skins/$1/Buttons.xml" DEVICE_LIST_DLG "$2"
}

# Clicks the middle of panel control KEY at resolution FOLDER.
click_panel() {
  local rect
  read -r -a rect <<< "$(panel_rect "$1" "$2")"
  click_main $(((rect[0] + rect[2]) / 2)) $(((rect[1] + rect[3]) / 2))
}

# Registers the software of catalog device $1 as installed in version $2, so that the
# panel lists it; without a version, removes that registration again.
register_installed() {
  local key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\'$1
  if [ -z "${2:-}" ]; then
    wenlo reg delete "$key" > /dev/null
    return
  fi
  wenlo reg set "$key" DisplayName "$1" > /dev/null
  wenlo reg set "$key" DisplayVersion "$2" > /dev/null
}

# Serves the sandbox's copy of the demo site again on the same port, answering every
# picture only after a pause of $1 seconds (the busy popup stays up while they load).
serve_pictures_after() {
  local port=${SESSION_SITE_ADDRESS##*:}
  port=${port%/}
  session_stop_demo_site
  cat > "$TMPDIR/slow-site.py" << 'PYTHON'
import functools, http.server, sys, time
class Slow(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/pictures/"):
            time.sleep(float(sys.argv[3]))
        super().do_GET()
handler = functools.partial(Slow, directory=sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler).serve_forever()
PYTHON
  python3 -u "$TMPDIR/slow-site.py" "$port" "$(dirname "$TMPDIR")/site" "$1" > "$TMPDIR/slow-site.log" 2>&1 &
  _session_site_pid=$!
  _session_pids+=($_session_site_pid)
  for _ in $(seq 100); do
    curl -s -o /dev/null "${SESSION_SITE_ADDRESS}DownloadInfo.csv" && return 0
    sleep 0.1
  done
  echo "screenshots: the slow demo site does not answer" >&2
  return 1
}

# The device panel at each resolution: every catalog device in debug mode; two devices
# whose software is installed; the busy popup while their pictures load; the firmware
# question; and the state after a failed package download.
shoot_panel() {
  local screen folder site
  for screen in "${screens[@]}"; do
    folder=${resolution_of[$screen]}
    begin panel "$screen"
    session_private_site "$build"
    site=$(dirname "$TMPDIR")/site
    xdotool mousemove 0 0

    # Two installed devices, their pictures served slowly: the busy popup first.
    register_installed TarvikVelaM3 1.1.0
    register_installed TarvikOrraK7Pro 3.1.0
    serve_pictures_after 1
    session_start_main en
    wait_x_window "Tarvik WARN_DLG"
    sleep 0.3
    shot "panel-$folder-busy"
    session_wait_painted
    sleep 0.5
    shot "panel-$folder-two-devices"
    close_main
    serve_pictures_after 0

    # Every catalog device in debug mode; the first is not installed.
    register_installed TarvikVelaM3
    mkdir -p "$XDG_DATA_HOME/TarvikWenlo"
    cp "$site/DeviceInfoList.csv" "$XDG_DATA_HOME/TarvikWenlo/"
    session_start_main en debug
    session_wait_painted
    sleep 0.5
    shot "panel-$folder-debug"
    click_panel "$folder" BUTTON_FW_UPDATE
    wait_x_window "Tarvik WARN_DLG"
    sleep 0.3
    shot "panel-$folder-firmware-question"
    session_close_window "Tarvik WARN_DLG"
    sleep 0.3
    # The package is gone from the site: INSTALL ends in the download-failed state.
    mv "$site/packages/VelaM3.zip" "$site/packages/VelaM3.zip.away"
    click_panel "$folder" BUTTON_INSTALL
    sleep 1.5
    xdotool mousemove 0 0
    sleep 0.3
    shot "panel-$folder-download-failed"
    mv "$site/packages/VelaM3.zip.away" "$site/packages/VelaM3.zip"
    close_main
    end
  done
}

groups=(main_window settings_menu download_failure gallery setup uninstaller panel)
if [ $# -gt 0 ]; then
  groups=("$@")
fi
trap session_end EXIT
for group in "${groups[@]}"; do
  "shoot_$group"
done
