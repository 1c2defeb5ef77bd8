#!/bin/sh
# run_under_wine.sh WINE PREFIX --prepare
# run_under_wine.sh WINE PREFIX PROGRAM [ARGUMENTS...]
# Prepares a Wine prefix once (wineboot -i; again when it was made before
# Wine could run 32-bit programs), or runs a Windows program in it;
# either way it ends the prefix's Wine processes afterwards (wineserver -k on
# that prefix only). Console programs need no display: DISPLAY is cleared so
# that nothing opens a window (window tests set MONEDIT_WINE_DISPLAY=keep and
# bring a display of their own), and Wine's Mono and Gecko installers, which
# would ask to download, are switched off. The prefix's user has a home of
# its own beside the prefix (PREFIX-home), so that wineboot links no folder
# of the real user's into it.
set -u
wine=$1
prefix=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$prefix-home" XDG_CONFIG_HOME="$prefix-home/.config" XDG_DATA_HOME="$prefix-home/.local/share" \
       XDG_CACHE_HOME="$prefix-home/.cache"
mkdir -p "$HOME"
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
  # A 64-bit prefix made while Wine had no 32-bit side (Debian's wine32 of
  # the i386 architecture) has an empty syswow64 folder, and every 32-bit
  # program fails in it ("could not load kernel32.dll"): once wine32 is
  # there, such a prefix is made anew.
  if [ -f "$prefix/system.reg" ] && [ -x /usr/lib/wine/wine ] && grep -q '^#arch=win64' "$prefix/system.reg" &&
     [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "the Wine prefix $prefix has no 32-bit side: made anew" >&2
    finish
    rm -rf "$prefix"
  fi
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || { echo "wineboot -i failed in $prefix" >&2; finish; exit 1; }
    # The window tests: Wine's own faces (MS Sans Serif, System and the
    # others, from Debian's fonts-wine) in the prefix's Fonts folder, as on
    # Windows; closing a window must not wait for a window manager; a crash
    # must not open Wine's crash dialog and wait for it.
    fonts=/usr/share/wine/fonts
    [ -d "$fonts" ] || { echo "no Wine fonts in $fonts (fonts-wine, see scripts/deps.sh)" >&2; finish; exit 1; }
    cp "$fonts"/* "$prefix/drive_c/windows/Fonts/"
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  fi
  finish
  [ -f "$prefix/system.reg" ] || { echo "no Wine prefix in $prefix" >&2; exit 1; }
  exit 0
fi

"$wine" "$@"
status=$?
finish
exit $status
