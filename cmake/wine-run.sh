#!/usr/bin/env bash
# Runs a Windows test program under wine in a throw-away prefix of our own.
set -e
export WINEPREFIX="${LUNSEN_WINEPREFIX:-${TMPDIR:-/tmp}/lunsen-wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Tests run in parallel: the first to come makes the prefix while the others
# wait for it on the lock.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.init-lock"
flock 9
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w || true
fi
exec 9>&-
exec /usr/lib/wine/wine64 "$@"
