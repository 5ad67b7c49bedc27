#!/usr/bin/env bash
# Installs whatever this project needs that the machine lacks (Debian 12).
# Quiet and idempotent: packages already present are not touched.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh web    what building the web page needs (scripts/build-web.sh)
#   scripts/deps.sh package  what making the package needs (scripts/package.sh): the
#                          program, the page and the package's checks, none of the tests
#   scripts/deps.sh windows  what the Windows programs and packages need
#                          (scripts/package-windows.sh): the cross compiler,
#                          Wine, the MSI tools
#   scripts/deps.sh [test] all of that, and everything the tests and tools need
set -euo pipefail

group=${1:-test}
case $group in
  run | web | package | windows | test) ;;
  *) echo "usage: $0 [run|web|package|windows|test]" >&2; exit 2 ;;
esac

# Building and running the program: compiler, Qt 6 Widgets, Qt's translation
# tools (the English catalogue is compiled into the program), the X client
# library the start-up display check uses, Qt's platform headers and the
# Wayland client library (the check of Qt's own Wayland connection), the
# fonts its layout is measured in, and fontconfig, which indexes them.
packages=(g++ cmake ninja-build pkg-config)
if [ "$group" != web ] && [ "$group" != windows ]; then
  packages+=(
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools libxcb1-dev
    qt6-base-private-dev libwayland-dev
    fontconfig fonts-ipafont-gothic fonts-liberation2
  )
fi
# The web page: the engine compiled to WebAssembly (emscripten brings
# node.js), the page put together by a Python script.
if [ "$group" != run ] && [ "$group" != windows ]; then
  packages+=(emscripten python3)
fi
if [ "$group" = package ]; then
  # the package's tools and checks: shlibdeps, lintian, software-centre
  # data with its icon, the type of each installed file
  packages+=(dpkg-dev lintian appstream appstream-compose file)
fi
if [ "$group" = test ]; then
  packages+=(
    # engine tests and benchmarks; the start-up probe reads X directly and
    # records the programs' drawing (libXtst's RECORD)
    googletest libgtest-dev libbenchmark-dev libx11-dev libxtst-dev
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
    # the commit every artefact names, the release tarball and the check of an
    # artefact one was given (cmake/Commit.cmake, scripts/release.sh, check-artefact.sh)
    git
    # the package's checks (lintian, the icon drawing, software-centre data)
    # and the accessibility test (the AT-SPI bus and its Python binding)
    lintian librsvg2-bin appstream-compose at-spi2-core python3-pyatspi dbus-daemon
    # a real input method for input_method_test (ibus with its Japanese
    # engine, in a D-Bus session of its own, settings through gsettings)
    ibus ibus-anthy libglib2.0-bin
    # Qt's Wayland plugin, so that command_line_test reaches Qt's own
    # Wayland connection after the display check (fake compositors), and a
    # real compositor, headless, that the window must open on
    qt6-wayland weston
    # the clipboard manager whose handling of the secret mark the README
    # describes (clipboard_manager_test)
    copyq
    # the arm64 check: Debian's cross compiler, and qemu-user to run its programs
    g++-aarch64-linux-gnu qemu-user
    # the web page's tests: the browsers, driven from node.js by npm's
    # puppeteer-core (see below for npm itself)
    nodejs chromium firefox-esr
  )
  # npm comes with Debian's nodejs package as a package of its own, and
  # inside node.js builds from elsewhere (which conflict with Debian's npm).
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
if [ "$group" = test ] || [ "$group" = windows ]; then
  # the Windows programs: Debian's mingw-w64 cross compiler, Wine to run
  # them and their tests, the MSI tools (wixl, msibuild) and faketime,
  # under which two builds of the installer are the same bytes; the console
  # test's tmux
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 wixl msitools faketime tmux python3)
fi

# A package counts as present when its files are there: installed, or
# installed with triggers still to run (another apt run leaves fontconfig
# "triggers-pending" until its end), whatever is selected for it next.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qE '^[a-z]+ ok (installed|triggers-pending|triggers-awaited)$' ||
    missing+=("$p")
done

# apt-get ARGUMENTS..., waiting while another package manager (an unattended
# upgrade, say) holds apt's or dpkg's lock, up to KELVARO_LOCK_WAIT seconds
# (default 900), and saying so. Its output is shown only when it fails.
lock_wait=${KELVARO_LOCK_WAIT:-900}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) told=0 output status
  while :; do
    status=0
    output=$(DEBIAN_FRONTEND=noninteractive $sudo apt-get "$@" 2>&1) || status=$?
    [ $status -ne 0 ] || return 0
    if ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' <<<"$output"; then
      printf '%s\n' "$output" >&2
      return $status
    fi
    if [ $SECONDS -ge $deadline ]; then
      printf '%s\n' "$output" >&2
      echo "deps.sh: the package manager was still busy after $lock_wait s; run this again once it is done" >&2
      return $status
    fi
    if [ $told = 0 ]; then
      holder=$(grep -oE 'held by process [0-9]+( \([^)]*\))?' <<<"$output" | head -n 1) || true
      echo "deps.sh: another package manager is running${holder:+ (its lock is $holder)}; waiting up to $lock_wait s for it to finish" >&2
      told=1
    fi
    sleep 2
  done
}

if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"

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

# The arm64 check (scripts/cross-arm64.sh) runs kelvaro-cli under qemu-user
# with the C library's CP932 module, which Debian's cross C library does not
# ship; it is in libc6:arm64, which dpkg installs only after `dpkg
# --add-architecture arm64`. Rather than change the machine's architectures,
# that one package is downloaded here (with package lists of its own) and
# unpacked into build/deps/libc6-arm64, for GCONV_PATH only.
if [ "$group" = test ]; then
  libc=$(cd "$(dirname "$0")/.." && pwd)/build/deps/libc6-arm64
  if [ ! -e "$libc/usr/lib/aarch64-linux-gnu/gconv/CP932.so" ]; then
    apt_dir=$(dirname "$libc")/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    apt_options=(-o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
                 -o Dir::State::status=/dev/null -o APT::Architecture=arm64 -o APT::Architectures::=arm64
                 -o APT::Sandbox::User=root -qq)
    rm -rf "$libc"
    if apt-get "${apt_options[@]}" update >"$apt_dir/log" 2>&1 &&
       (cd "$apt_dir" && rm -f libc6_*.deb && apt-get "${apt_options[@]}" download libc6:arm64 >>"$apt_dir/log" 2>&1); then
      dpkg-deb -x "$apt_dir"/libc6_*_arm64.deb "$libc"
    else
      tail -n 5 "$apt_dir/log" >&2
      echo "deps.sh: libc6:arm64 could not be downloaded (for the arm64 check's code page conversion)" >&2
      exit 1
    fi
  fi
fi
