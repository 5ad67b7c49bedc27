#!/usr/bin/env bash
# Makes a Wine prefix as a copy of another, without starting Wine:
#   link-prefix.sh FROM TO
# Hard links to FROM's files, which Wine only reads, but for the registry
# files, which Wine rewrites in place: those are copies. TO is replaced.
set -euo pipefail
from=$1 to=$2
rm -rf "$to"
mkdir -p "$(dirname "$to")"
cp -al "$from" "$to"
for registry in "$to"/*.reg; do
  rm "$registry"
  cp "$from/${registry##*/}" "$registry"
done
