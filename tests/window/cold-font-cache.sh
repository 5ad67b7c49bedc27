#!/usr/bin/env bash
# Runs a window test as on a machine whose font cache is empty (a fresh
# install, or a build chroot whose /var/cache/fontconfig was never filled):
# fontconfig is given the system's fonts and rules but a cache folder of its
# own, empty, so that the window manager and the program index every font
# first. A test must wait for what it needs however long that takes.
#   tests/window/cold-font-cache.sh tests/run-in-x.sh TEST [ARGS...]
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/cache"
cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>$dir/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
export FONTCONFIG_FILE="$dir/fonts.conf" XDG_CACHE_HOME="$dir/xdg-cache"
status=0
"$@" || status=$?
[ "$status" -ne 77 ] || exit 77  # skipped: run-in-x.sh said why
# The cache was really cold: fontconfig wrote it during this run.
[ -n "$(ls "$dir/cache")" ] || { echo "fontconfig wrote no cache in $dir/cache: the run did not start cold" >&2; exit 1; }
exit $status
