#!/usr/bin/env bash
# Installs whatever this project needs that the machine lacks (Debian 12).
# Quiet and idempotent: packages already present are not touched.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # engine tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # the window: Qt 6 Widgets, and the fonts its layout is measured in
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev fonts-ipafont-gothic fonts-liberation2
  # the X test bench: server, window manager, keyboard, clipboard, screenshots
  xvfb openbox xdotool xclip x11-xserver-utils x11-utils imagemagick
  # sanitizers and fuzzing (clang with its runtime), install checks, packaging
  clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev
  # test only: a real input method for input_method_test (ibus with its
  # Japanese engine, in a D-Bus session of its own, settings through gsettings)
  ibus ibus-anthy dbus-daemon libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
