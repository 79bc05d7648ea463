#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a Windows program under wine in the 32-bit prefix PREFIX, which is
# made on first use (a few seconds; concurrent callers wait for the first).
# With only PREFIX, makes the prefix and exits.
set -eu
prefix=$1
shift
WINEPREFIX=$prefix
WINEARCH=win32
WINEDEBUG=-all
# No Mono or Gecko installers while the prefix is made.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
      [ -f "$prefix/system.reg" ] || { echo "wine-run.sh: cannot make $prefix" >&2; exit 1; }
    fi
  ) 9>"$prefix.lock"
fi
[ "$#" -gt 0 ] || exit 0
exec wine "$@"
