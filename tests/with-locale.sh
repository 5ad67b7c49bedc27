#!/usr/bin/env bash
# Runs a command under one locale, as a user whose session is set to it:
# LANG names it, and LC_ALL, LC_MESSAGES and LANGUAGE are unset. A locale the
# machine lacks is built for the command alone (localedef, Debian package
# locales) into a folder of its own, found through LOCPATH.
#   tests/with-locale.sh LOCALE command args...    (LOCALE: C, ja_JP.UTF-8, ...)
set -euo pipefail

locale=$1
shift
unset LC_ALL LC_MESSAGES LANGUAGE

case $locale in
  C | POSIX | C.UTF-8 | C.utf8) ;;
  *)
    # Built even when the machine has it, so that every machine runs the same.
    locpath=$(mktemp -d)
    trap 'rm -rf "$locpath"' EXIT
    name=${locale%%.*}
    charmap=${locale#*.}
    # Exit 1 means warnings only (the ja_JP source has some); the locale is built.
    localedef -i "$name" -f "$charmap" "$locpath/$locale" >"$locpath/localedef.log" 2>&1 || [ $? -eq 1 ] || {
      echo "localedef could not build $locale:" >&2; cat "$locpath/localedef.log" >&2; exit 1; }
    [ -d "$locpath/$locale" ] || { echo "localedef built no $locale" >&2; exit 1; }
    export LOCPATH=$locpath
    ;;
esac
export LANG=$locale
# The C library must find the locale, or the program would run under C.
if [ "$locale" != C ] && [ "$locale" != POSIX ]; then
  [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" = "${locale#*.}" ] || {
    echo "the locale $locale is not usable" >&2; exit 1; }
fi
"$@"
