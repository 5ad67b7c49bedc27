#!/usr/bin/env bash
# Installs whatever this project needs that the machine lacks (Debian 12).
# Quiet and idempotent: packages already present are not touched.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh web    what building the web page needs (scripts/build-web.sh)
#   scripts/deps.sh package  what making the package needs (scripts/package.sh): the
#                          program, the page and the package's checks, none of the tests
#   scripts/deps.sh [test] all of that, and everything the tests and tools need
set -euo pipefail

group=${1:-test}
case $group in
  run | web | package | test) ;;
  *) echo "usage: $0 [run|web|package|test]" >&2; exit 2 ;;
esac

# Building and running the program: compiler, Qt 6 Widgets, Qt's translation
# tools (the English catalogue is compiled into the program), the X client
# library the start-up display check uses, the fonts its layout is measured
# in, and fontconfig, which indexes them.
packages=(g++ cmake ninja-build pkg-config)
if [ "$group" != web ]; then
  packages+=(
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools libxcb1-dev
    fontconfig fonts-ipafont-gothic fonts-liberation2
  )
fi
# The web page: the engine compiled to WebAssembly (emscripten brings
# node.js), the page put together by a Python script.
if [ "$group" != run ]; then
  packages+=(emscripten python3)
fi
if [ "$group" = package ]; then
  # the package's tools and checks: shlibdeps, lintian, software-centre
  # data with its icon, the type of each installed file
  packages+=(dpkg-dev lintian appstream appstream-compose file)
fi
if [ "$group" = test ]; then
  packages+=(
    # engine tests and benchmarks; the start-up probe reads X directly
    googletest libgtest-dev libbenchmark-dev libx11-dev
    # the X test bench: server, window manager, keyboard, clipboard, screenshots
    xvfb xauth openbox xdotool xclip x11-xserver-utils x11-utils imagemagick
    # sanitizers and fuzzing (clang with its runtime), install checks, packaging
    clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev
    # the one formatting style of the C++ sources (.clang-format), checked
    clang-format
    # kelvaro-cli: the pipe and pseudo-terminal tests run under
    # /usr/bin/python3 (and build a EUC-JP locale from locales), the man page
    # check runs groff; scripts/bench-cli.sh compares with pwgen
    python3 locales groff-base pwgen
    # the package's checks (lintian, the icon drawing, software-centre data)
    # and the accessibility test (the AT-SPI bus and its Python binding)
    lintian librsvg2-bin appstream-compose at-spi2-core python3-pyatspi dbus-daemon
    # a real input method for input_method_test (ibus with its Japanese
    # engine, in a D-Bus session of its own, settings through gsettings)
    ibus ibus-anthy libglib2.0-bin
    # the clipboard manager whose handling of the secret mark the README
    # describes (clipboard_manager_test)
    copyq
    # the arm64 check: Debian's cross compiler, and qemu-user to run its programs
    g++-aarch64-linux-gnu qemu-user
    # the web page's tests: the browsers, driven from node.js by npm's
    # puppeteer-core (see below for npm itself)
    nodejs chromium firefox-esr
    # the Windows programs: Debian's mingw-w64 cross compiler, Wine to run
    # them and their tests, the MSI tools (wixl, msibuild) and faketime,
    # under which two builds of the installer are the same bytes
    g++-mingw-w64-x86-64-posix wine wine64 wixl msitools faketime
  )
  # npm comes with Debian's nodejs package as a package of its own, and
  # inside node.js builds from elsewhere (which conflict with Debian's npm).
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

  # Fonts installed just now may have no cache yet; the first program to draw
  # text would build it, and on a fresh machine that takes seconds. Build it here.
  $sudo fc-cache
fi

# The web page's tests drive the browsers with npm's puppeteer-core and check
# its markup with npm's axe-core (no dependencies of its own), both installed
# from the committed lock file (no browser download) whenever the installed
# copy is missing or older than the lock file: here, where installing may use
# the network, so that the tests themselves never need it.
if [ "$group" = test ]; then
  bash "$(dirname "$0")/npm-ci-web.sh"
fi
