#!/usr/bin/env bash
# Removes what `cmake --install <build dir>` wrote, as listed in the build's
# install_manifest.txt, and then the folders of Kelvaro's own it leaves empty
# (share/kelvaro/..., share/doc/kelvaro). Folders shared with other programs
# (bin, share/applications, share/icons/..., share/man/man1, ...) stay.
#   scripts/uninstall.sh [<build dir>]     default build/app
# Run it with sudo when the install was (sudo cmake --install ...).
set -euo pipefail

build=${1:-$(dirname "$0")/../build/app}
manifest=$build/install_manifest.txt
if [ ! -f "$manifest" ]; then
  echo "uninstall.sh: no $manifest: nothing was installed from $build" >&2
  exit 1
fi
# The prefix the install used: where the window's program went.
prefix=$(sed -n 's|/bin/kelvaro$||p' "$manifest" | head -n1)
if [ -z "$prefix" ]; then
  echo "uninstall.sh: $manifest lists no bin/kelvaro" >&2
  exit 1
fi

removed=0
# The manifest's last line has no newline.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    removed=$((removed + 1))
  fi
  # Up through the folders of its path below the prefix that are Kelvaro's
  # own (a folder named kelvaro and those inside it), each while empty.
  dir=$(dirname "$file")
  while [ "${dir#"$prefix"/}" != "$dir" ] && [[ "/${dir#"$prefix"/}/" == */kelvaro/* ]]; do
    rmdir -- "$dir" 2>/dev/null || break
    dir=$(dirname "$dir")
  done
done <"$manifest"
echo "Removed $removed files installed under $prefix, and Kelvaro's own folders there."
