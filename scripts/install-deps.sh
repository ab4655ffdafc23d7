#!/usr/bin/env bash
# Installs every package the suite needs to build, test and benchmark, from Debian.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkgconf git
  qt6-base-dev libqt6opengl6-dev
  libcurl4-openssl-dev libssl-dev libminizip-dev zlib1g-dev libudev-dev
  # tests
  libgtest-dev libgmock-dev libumockdev-dev umockdev
  dbus xvfb xauth xdotool x11-utils imagemagick python3 unzip zip curl openssl
  fonts-noto-core fonts-dejavu-core fonts-roboto-unhinted fonts-roboto-slab
  # faces made for Japanese, Korean and Chinese, each with a bold weight (the skin names them)
  fonts-noto-cjk
  # end-to-end tests and screenshots: window dumps (xwd), desktop entry checks
  x11-apps desktop-file-utils
  # the accessibility test: the accessibility bus and its Python client
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # the Debian package (scripts/package-deb.sh, scripts/ci-package.sh) and the udev rule's test
  debhelper dpkg-dev lintian appstream fakeroot udev
  # benchmarks
  libbenchmark-dev libxml2-dev
  # Wayland end-to-end test: a compositor inside the test's X server and Qt's Wayland platform
  weston qt6-wayland
)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

export DEBIAN_FRONTEND=noninteractive
sudo_if_needed apt-get update -q
sudo_if_needed apt-get install -y -q --no-install-recommends "${packages[@]}"
