#!/bin/sh
# Checks of the Debian package made from a build tree, in a scratch directory:
#
#   check_package.sh lintian BUILD_DIR     lintian finds no error and no warning
#   check_package.sh shlibdeps BUILD_DIR   without dpkg-shlibdeps no package is made
set -eu
check=$1
build=$2
makedeb=$(dirname "$0")/../../scripts/makedeb.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $check in
lintian)
  deb=$("$makedeb" "$build" "$scratch")
  # Every tag is shown; errors and warnings fail. The only override is the
  # one in the package itself.
  lintian --display-info --pedantic --display-experimental --show-overrides --fail-on error,warning "$deb"
  echo "lintian: no error, no warning"
  ;;
shlibdeps)
  # dpkg-shlibdeps is hidden behind a file that cannot be run, in a mount
  # namespace of this process alone.
  shlibdeps=$(command -v dpkg-shlibdeps) || { echo "dpkg-shlibdeps is not installed"; exit 1; }
  as_root=
  [ "$(id -u)" -eq 0 ] || as_root=--map-root-user
  if unshare $as_root --mount sh -c 'mount --bind /dev/null "$1" && exec "$2" "$3" "$4"' sh \
       "$shlibdeps" "$makedeb" "$build" "$scratch" >"$scratch/out" 2>&1; then
    cat "$scratch/out"
    echo "a package was made without dpkg-shlibdeps"
    exit 1
  fi
  grep -q "dpkg-shlibdeps (Debian package dpkg-dev) is missing" "$scratch/out" || { cat "$scratch/out"; exit 1; }
  if ls "$scratch"/monedit_*.deb >/dev/null 2>&1; then
    echo "a package was left behind: $(ls "$scratch"/monedit_*.deb)"
    exit 1
  fi
  echo "refused without dpkg-shlibdeps"
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
