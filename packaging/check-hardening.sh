#!/usr/bin/env bash
# Installs a configured and built tree into a scratch folder inside it and
# checks that every installed program carries the hardening a distribution
# expects: a position-independent executable, full RELRO (a read-only
# relocation segment and immediate binding), the stack protector, and
# fortified C library calls. On x86-64, -fcf-protection puts an endbr64
# landing pad at every indirect branch target, which is checked; whether the
# linker marked the program for IBT and SHSTK (which only happens when every
# object, the C library's start files too, is marked) is read, and must be
# what docs/testing.md says of it.
#   packaging/check-hardening.sh <build dir> <build type>
# Fortified calls exist only in optimised code, so a Debug build skips that
# check. The rule for it is lintian's: a program that calls any function the
# C library can fortify must call at least one fortified (__*_chk) variant.
set -uo pipefail

build=${1:?usage: check-hardening.sh <build dir> <build type>}
build_type=${2:?usage: check-hardening.sh <build dir> <build type>}
build=$(cd "$build" && pwd)
prefix=$build/hardening-check

# readelf's output is read: in English, whatever the user's language.
export LC_ALL=C
unset LANGUAGE

docs=$(dirname "$0")/../docs/testing.md

# shellcheck source=check-lib.sh
. "$(dirname "$0")/check-lib.sh"

# The functions glibc has a fortified variant of (lintian's list, without
# memcpy, memmove and memset, whose fortified forms are inlined away).
fortifiable='asprintf confstr dprintf fdelt fgets fgets_unlocked fgetws fgetws_unlocked
fprintf fread fread_unlocked fwprintf getcwd getdomainname getgroups gethostname
getlogin_r gets getwd longjmp mbsnrtowcs mbsrtowcs mbstowcs mempcpy obstack_printf
obstack_vprintf poll ppoll pread64 pread printf ptsname_r read readlink readlinkat
realpath recv recvfrom snprintf sprintf stpcpy stpncpy strcat strcpy strncat strncpy
swprintf syslog ttyname_r vasprintf vdprintf vfprintf vfwprintf vprintf vsnprintf
vsprintf vswprintf vsyslog vwprintf wcpcpy wcpncpy wcrtomb wcscat wcscpy wcsncat
wcsncpy wcsnrtombs wcsrtombs wcstombs wctomb wmempcpy wprintf'

rm -rf "$prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$build/hardening-check.log" 2>&1; then
  cat "$build/hardening-check.log"
  fail "cmake --install into $prefix"
  finish
fi

programs=()
for file in "$prefix"/bin/*; do
  [ -f "$file" ] && [ -x "$file" ] && programs+=("$file")
done
check "at least one program installed in bin/" test ${#programs[@]} -gt 0

for program in "${programs[@]}"; do
  name=${program#"$prefix"/}
  header=$(readelf -hW "$program")
  dynamic=$(readelf -dW "$program")
  segments=$(readelf -lW "$program")
  # The functions the program takes from shared libraries, without versions.
  imports=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' | sort -u)

  check "$name: ELF type DYN (position-independent)" \
    grep -qE 'Type: +DYN' <<<"$header"
  check "$name: dynamic flag PIE" grep -qE 'FLAGS_1.*\bPIE\b' <<<"$dynamic"
  check "$name: RELRO segment (GNU_RELRO)" grep -qw GNU_RELRO <<<"$segments"
  check "$name: immediate binding (BIND_NOW)" grep -qE '\(FLAGS\).*\bBIND_NOW\b|FLAGS_1.*\bNOW\b' <<<"$dynamic"
  check "$name: stack protector (__stack_chk_fail)" grep -qx __stack_chk_fail <<<"$imports"
  if grep -qE 'Machine: +Advanced Micro Devices X86-64' <<<"$header"; then
    check "$name: control-flow protection (endbr64 landing pads)" \
      bash -c 'objdump -d --no-show-raw-insn "$0" | grep -qw endbr64' "$program"
    # Said as it is, and the docs must say the same.
    if readelf -nW "$program" | grep -qE 'x86 feature:.*\bIBT\b.*\bSHSTK\b'; then
      check "$name: marked for IBT and SHSTK, as docs/testing.md says" \
        bash -c '! grep -q "not marked for IBT and SHSTK" "$0" && grep -q "marked for IBT and SHSTK" "$0"' "$docs"
    else
      check "$name: not marked for IBT and SHSTK, as docs/testing.md says" \
        grep -q 'not marked for IBT and SHSTK' "$docs"
    fi
  fi

  if [ "$build_type" = Debug ]; then
    echo "SKIP: $name: fortified calls (a Debug build is not optimised, so nothing is fortified)"
    continue
  fi
  plain=() fortified=()
  for f in $fortifiable; do
    grep -qx "$f" <<<"$imports" && plain+=("$f")
    grep -qx "__${f}_chk" <<<"$imports" && fortified+=("__${f}_chk")
  done
  if [ ${#plain[@]} -eq 0 ] && [ ${#fortified[@]} -eq 0 ]; then
    pass "$name: fortified calls (the program calls no function that could be fortified)"
  else
    check "$name: fortified calls (fortified: ${fortified[*]:-none}; plain: ${plain[*]:-none})" \
      test ${#fortified[@]} -gt 0
  fi
done

finish
