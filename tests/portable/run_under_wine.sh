#!/bin/sh
# run_under_wine.sh WINE PREFIX --prepare
# run_under_wine.sh WINE PREFIX PROGRAM [ARGUMENTS...]
# Prepares a Wine prefix once (wineboot -i), or runs a Windows program in it;
# either way it ends the prefix's Wine processes afterwards (wineserver -k on
# that prefix only). Console programs need no display: DISPLAY is cleared so
# that nothing opens a window (window tests set MONEDIT_WINE_DISPLAY=keep and
# bring a display of their own), and Wine's Mono and Gecko installers, which
# would ask to download, are switched off.
set -u
wine=$1
prefix=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
[ "${MONEDIT_WINE_DISPLAY:-}" = keep ] || unset DISPLAY
# wineserver comes with the loader, in the same folder or on the path.
wineserver=$(dirname "$(command -v "$wine")")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

finish() {
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
}

if [ "$1" = --prepare ]; then
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || { echo "wineboot -i failed in $prefix" >&2; finish; exit 1; }
    # Closing a window must not wait for a window manager (for the window
    # tests to come).
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  fi
  finish
  [ -f "$prefix/system.reg" ] || { echo "no Wine prefix in $prefix" >&2; exit 1; }
  exit 0
fi

"$wine" "$@"
status=$?
finish
exit $status
