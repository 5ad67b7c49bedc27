#!/usr/bin/env bash
# Runs the README's test command as a new user would: on a brand-new Debian 12
# (a minbase bookworm made with mmdebstrap), in a fresh clone of this
# repository's committed HEAD, as root with nothing preinstalled. The archive
# is read from this machine's own apt sources. Prints the time taken; exits
# with the test command's status. Needs root (chroot, mounts).
#   scripts/fresh-machine.sh [folder to build the machine in]
#   KELVARO_FRESH_KEEP=1 keeps the machine's folder afterwards.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root: it builds a chroot" >&2; exit 2; }

# A folder given must be empty or not yet there; it is checked before
# anything is done, and only what this script makes is removed afterwards.
made_folder=0
if [ -n "${1:-}" ]; then
  machine=$(realpath -m -- "$1")
  if [ -e "$machine" ] || [ -L "$machine" ]; then
    [ -d "$machine" ] && [ ! -L "$machine" ] || { echo "$machine is not a folder; give an empty folder or a new name" >&2; exit 2; }
    [ -z "$(ls -A -- "$machine")" ] || { echo "$machine is not empty; give an empty folder or a new name" >&2; exit 2; }
  else
    # The topmost folder made is the one removed.
    made=$machine
    while [ ! -e "$(dirname -- "$made")" ]; do made=$(dirname -- "$made"); done
    mkdir -p -- "$machine"
    made_folder=1
  fi
else
  machine=$(mktemp -d /var/tmp/kelvaro-fresh.XXXXXX)
  made=$machine made_folder=1
fi
mounted() { findmnt -rn -o TARGET | grep -q "^$machine/"; }
cleanup() {
  # The mounts live in their own namespace and end with it; never delete
  # through one that is still there.
  [ "${KELVARO_FRESH_KEEP:-0}" != 1 ] && [ -d "$machine" ] && ! mounted || return 0
  if [ "$made_folder" = 1 ]; then
    rm -rf -- "$made"
  else
    # The folder was given empty: its content is all this script's.
    find "$machine" -mindepth 1 -maxdepth 1 -exec rm -rf -- {} +
  fi
}
trap cleanup EXIT

command -v mmdebstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
}

# One "deb URI suite components" line for each suite of the host's sources,
# deb822 (sources.list.d/*.sources) or one-line (sources.list) alike.
mirrors() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/) { n = split(suites, s, " "); for (i = 1; i <= n; i++) print "deb " uris " " s[i] " " comps }
        types = uris = suites = comps = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      END { flush() }
    ' "$file"
  done
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -E '^deb ' || true
}
mapfile -t sources < <(mirrors | grep -E ' bookworm(-updates|-security)? ')
[ ${#sources[@]} -gt 0 ] || { echo "no bookworm sources found in /etc/apt" >&2; exit 1; }

start=$SECONDS
echo "== Making a minbase bookworm in $machine"
printf '   %s\n' "${sources[@]}"
# The archive may be a dated snapshot, whose Release files have expired.
# iproute2 is the harness's own: it brings up loopback in the tests' network
# namespace below (a new namespace starts with it down).
mmdebstrap --quiet --variant=minbase --include=iproute2 --aptopt='Acquire::Check-Valid-Until "false"' \
  bookworm "$machine" "${sources[@]}"

echo "== Cloning the committed HEAD"
git clone --quiet --no-hardlinks "$root" "$machine/root/kelvaro"

# The packages come from the network (test.sh would install them the same
# way, first thing); the tests then run in a network namespace of their own.
# X servers and D-Bus also listen on abstract sockets, which a mount namespace
# does not separate: without it, a test on this machine and one in the new
# machine could pick the same display and talk to each other's server.
# Where this machine reaches the package registries through a proxy that
# signs with a certificate authority of its own, every machine of the place
# trusts that authority; so does the new one, for npm (node.js reads
# NODE_EXTRA_CA_CERTS). apt fetches over plain HTTP and needs none of it.
extra_ca=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
  cp -- "$NODE_EXTRA_CA_CERTS" "$machine/etc/kelvaro-fresh-machine-ca.crt"
  extra_ca=(NODE_EXTRA_CA_CERTS=/etc/kelvaro-fresh-machine-ca.crt)
fi

echo "== bash scripts/test.sh, as root on the new machine"
status=0
unshare --mount --propagation private -- bash -euc '
  m=$1
  mount -t proc proc "$m/proc"
  mount -t sysfs sys "$m/sys"
  mount --rbind /dev "$m/dev"
  shift
  exec chroot "$m" /usr/bin/env -i HOME=/root TERM=dumb CI=true "$@" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/kelvaro && bash scripts/deps.sh && unshare --net sh -c \"ip link set lo up && exec bash scripts/test.sh\""
' bash "$machine" "${extra_ca[@]}" || status=$?

elapsed=$((SECONDS - start))
printf '== %s after %d min %02d s (machine made, packages installed, built and tested)\n' \
  "$([ "$status" -eq 0 ] && echo PASSED || echo "FAILED with status $status")" $((elapsed / 60)) $((elapsed % 60))
exit "$status"
