#!/usr/bin/env bash
# Builds the release tarball as a distribution would and runs its test set:
# in a clean Debian 12 chroot (debootstrap's minbase, from the apt mirror this
# machine uses) with only the build dependencies below installed, as an
# unprivileged user whose home (/nonexistent) does not exist, with the
# network cut (unshare -n) and with the compiler flags of dpkg-buildflags in
# the environment, as a Debian package build has them. A plain configure
# (`cmake -S <source> -B <build>`), a build, then a plain `ctest`; prints
# the time, the tests run, passed, failed and skipped (with the reason each
# skipped test gave), and what an install with KELVARO_INSTALL_DEBIAN_DOCS=OFF
# puts in share/doc/kelvaro.
#   sudo scripts/check-distribution-build.sh [<kelvaro-VERSION.tar.xz>]
#       default: the tarball scripts/release.sh makes of HEAD
#   sudo scripts/check-distribution-build.sh --cli-package <kelvaro-cli_*.deb>
#       instead: installs the package with apt-get in a fresh chroot and
#       prints what apt-get pulled in with it (it must be nothing of Qt)
# Needs root and debootstrap (apt install debootstrap). The minbase chroot
# and apt's downloads are kept in $KELVARO_DISTCHECK_CACHE (default
# /var/tmp/kelvaro-distcheck) for the next run; every run starts from a fresh
# copy. Exit status 0 when the build and every test that ran passed.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
cache=${KELVARO_DISTCHECK_CACHE:-/var/tmp/kelvaro-distcheck}
jobs=${KELVARO_DISTCHECK_JOBS:-4}
suite=bookworm
# What the build and the test set need: the compiler and CMake, Qt 6 Widgets
# with its translation tools and QtTest, the X client libraries, the C
# library's iconv (in libc6), GoogleTest and Google Benchmark, the fonts the
# window is laid out in with fontconfig, Python 3 (kelvaro-cli's tests, the
# page's assembly), emscripten with Ninja for the web page (package
# kelvaro-web), and libXtst for the start-up benchmark's probe.
# No test tool beyond these: no X server, browsers, lintian, validators.
build_depends=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools libxcb1-dev libx11-dev libxtst-dev
  qt6-base-private-dev libwayland-dev
  googletest libgtest-dev libbenchmark-dev emscripten
  fontconfig fonts-ipafont-gothic fonts-liberation2 python3
)

die() { echo "check-distribution-build.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || die "run it as root (it makes a chroot)"
command -v debootstrap >/dev/null || die "debootstrap is missing (apt install debootstrap)"

cli_package=""
tarball=""
if [ "${1:-}" = --cli-package ]; then
  cli_package=$(realpath "${2:?--cli-package needs the kelvaro-cli .deb}")
else
  tarball=${1:+$(realpath "$1")}
fi

# The mirror this machine's apt uses (the first Debian one in its sources).
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -oE 'https?://[^ ]*/debian/?( |$)' | head -n1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d /var/tmp/kelvaro-distbuild.XXXXXX)
chroot_dir=$work/root
cleanup() {
  for m in "$chroot_dir/var/cache/apt/archives" "$chroot_dir/proc" "$chroot_dir/dev/pts" "$chroot_dir/dev/shm"; do
    mountpoint -q "$m" 2>/dev/null && umount -l "$m"
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# The minbase chroot, made once.
mkdir -p "$cache/archives"
if [ ! -d "$cache/base" ]; then
  echo "== debootstrap --variant=minbase $suite from $mirror (once; kept in $cache/base)"
  rm -rf "$cache/base.new"
  debootstrap --variant=minbase "$suite" "$cache/base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; die "debootstrap failed (log: $cache/debootstrap.log)"; }
  mv "$cache/base.new" "$cache/base"
fi
cp -a "$cache/base" "$chroot_dir"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# What a package build's chroot has mounted (as sbuild and pbuilder do):
# /proc, pseudo-terminals of its own (kelvaro-cli's terminal tests), /dev/shm.
mount -t proc proc "$chroot_dir/proc"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$chroot_dir/dev/pts"
ln -sf pts/ptmx "$chroot_dir/dev/ptmx"
mkdir -p "$chroot_dir/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/dev/shm"
mount --bind "$cache/archives" "$chroot_dir/var/cache/apt/archives"
in_chroot() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
in_chroot apt-get update -qq >"$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log"; die "apt-get update failed in the chroot"; }

if [ -n "$cli_package" ]; then
  cp "$cli_package" "$chroot_dir/tmp/"
  before=$(in_chroot dpkg-query -W -f '${Package}\n' | sort)
  with_recommends=$(in_chroot sh -c "cd /tmp && apt-get install -s ./$(basename "$cli_package")" 2>&1 | grep -c '^Inst ' || true)
  echo "== apt-get install ./$(basename "$cli_package") in a fresh $suite minbase chroot"
  in_chroot sh -c "cd /tmp && apt-get install -y --no-install-recommends ./$(basename "$cli_package")" 2>&1 |
    grep -vE '^(Get|Selecting|Preparing|Unpacking|Setting up|Processing|\(Reading|E: Can not write log)' || true
  after=$(in_chroot dpkg-query -W -f '${Package}\n' | sort)
  added=$(comm -13 <(echo "$before") <(echo "$after"))
  echo "Packages added: $(echo $added)"
  qt=$(grep -iE 'qt|libx|wayland|font' <<<"$added" || true)
  echo "With recommends, apt-get would install $with_recommends package(s) in all."
  version=$(in_chroot kelvaro-cli --version 2>&1 | head -n1 || true)
  echo "kelvaro-cli --version: $version"
  in_chroot kelvaro-cli --help >/dev/null 2>&1 && echo "kelvaro-cli --help runs" || echo "kelvaro-cli --help FAILED"
  if [ "$added" = kelvaro-cli ] && [ -z "$qt" ]; then
    echo "Result: kelvaro-cli installed alone: nothing of Qt, X or fonts pulled in."
    exit 0
  fi
  echo "Result: FAILED: apt-get pulled in more than kelvaro-cli${qt:+ (among them: $(echo $qt))}"
  exit 1
fi

if [ -z "$tarball" ]; then
  bash "$root_dir/scripts/release.sh" HEAD "$work/dist" >/dev/null
  tarball=$(ls "$work"/dist/kelvaro-*.tar.xz)
fi
name=$(basename "$tarball" .tar.xz)

echo "== Installing the build dependencies: ${build_depends[*]}"
in_chroot apt-get install -y -qq --no-install-recommends "${build_depends[@]}" >"$work/apt-install.log" 2>&1 ||
  { tail -n 30 "$work/apt-install.log"; die "installing the build dependencies failed"; }
echo "$(in_chroot dpkg-query -W -f '.\n' | wc -l) packages in the chroot"

# The builder: no home, a build folder of its own.
in_chroot useradd --uid 4711 --home-dir /nonexistent --no-create-home --shell /bin/sh builder
mkdir -p "$chroot_dir/build"
cp "$tarball" "$chroot_dir/build/"
chown 4711:4711 "$chroot_dir/build"
cat >"$chroot_dir/build/run.sh" <<EOF
set -e
cd /build
echo "builder: uid \$(id -u), HOME=\$HOME (\$([ -e "\$HOME" ] && echo exists || echo does not exist)), network interfaces: \$(tail -n +3 /proc/net/dev | cut -d: -f1 | tr -d ' ' | tr '\n' ' ')"
tar -xJf $name.tar.xz
# The compiler flags a Debian package build has in its environment.
eval "\$(dpkg-buildflags --export=sh)"
start=\$(date +%s)
cmake -S $name -B obj >configure.log 2>&1 || { tail -n 30 configure.log; echo "configure failed"; exit 2; }
cmake --build obj -j$jobs >build.log 2>&1 || { tail -n 40 build.log; echo "build failed"; exit 2; }
built=\$(date +%s)
echo "configure and build: \$((built - start)) s"
set +e
ctest --test-dir obj -V >ctest.log 2>&1
rc=\$?
echo "ctest: \$((\$(date +%s) - built)) s, exit status \$rc"
# A distribution's own changelog and copyright: NEWS instead of Kelvaro's.
cmake -S $name -B obj -DKELVARO_INSTALL_DEBIAN_DOCS=OFF >/dev/null 2>&1 &&
  DESTDIR=/build/destdir cmake --install obj --prefix /usr >/dev/null 2>&1 &&
  echo "install with KELVARO_INSTALL_DEBIAN_DOCS=OFF: share/doc/kelvaro holds \$(ls /build/destdir/usr/share/doc/kelvaro | tr '\n' ' ')"
exit \$rc
EOF
echo "== Building $name as user builder (HOME=/nonexistent), network cut, from $(date -u +%H:%M:%S) UTC"
started=$(date +%s)
set +e
unshare -n chroot "$chroot_dir" env -i PATH=/usr/bin:/bin HOME=/nonexistent LANG=C.UTF-8 \
  setpriv --reuid=4711 --regid=4711 --clear-groups sh /build/run.sh
rc=$?
set -e
echo "Total: $(($(date +%s) - started)) s for build and tests"
cp "$chroot_dir"/build/*.log "$cache/" 2>/dev/null || true
[ -f "$chroot_dir/build/ctest.log" ] || exit 1

# The result, from ctest's verbose log: each test's outcome, and for the
# skipped ones the last line they printed (their reason).
python3 - "$chroot_dir/build/ctest.log" <<'EOF'
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
output, results = {}, []
for line in log:
    m = re.match(r"^(\d+): (.*)$", line)
    if m:
        output.setdefault(m.group(1), []).append(m.group(2))
        continue
    m = re.match(r"^\s*\d+/\d+ Test\s+#(\d+): (\S+) \.+\s*(\*\*\*)?(\S+.*?)\s+[\d.]+ sec", line)
    if m:
        results.append((m.group(1), m.group(2), m.group(4).strip()))
passed = [r for r in results if r[2] == "Passed"]
skipped = [r for r in results if "Skipped" in r[2] or "Not Run" in r[2]]
failed = [r for r in results if r not in passed and r not in skipped]
print(f"Tests: {len(results)} run, {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
def reason(number):
    lines = [l for l in output.get(number, []) if l.strip() and not l.startswith(("Test command:", "Working Directory:", "Environment variables:", "Test timeout"))]
    missing = sorted({m.group(1) for l in lines for m in [re.search(r"(\S+): command not found", l)] if m})
    if missing:
        return "commands not found: " + ", ".join(missing)
    first = next((l.strip() for l in lines if re.search(r"not available|No such|AssertionError", l)), None) or \
        next((l for l in lines if re.match(r"(FAIL:|FAIL! |.*\bError\b)", l)), None)
    last = lines[-1] if lines else "(no output)"
    return (f"{first} ... {last}" if first and first != last else last)[:200]
for title, group in (("Skipped", skipped), ("Failed", failed)):
    for number, name, outcome in group:
        print(f"  {title}: {name} ({outcome}): {reason(number)}")
EOF
echo "(logs: $cache/configure.log, build.log, ctest.log)"
exit $rc
