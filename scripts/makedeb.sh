#!/usr/bin/env bash
# Makes the Debian package from a build tree and prints its path:
#
#   scripts/makedeb.sh BUILD_DIR OUT_DIR
#
# CPack takes the Depends on the shared libraries from dpkg-shlibdeps; a
# package without them installs and then cannot start, so one whose Depends
# lack the C library or Qt's widget library is deleted and refused here.
set -euo pipefail
build=$1
out=$2
mkdir -p "$out"
rm -f "$out"/monedit_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >&2
debs=("$out"/monedit_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "makedeb: cpack made no single package in $out: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6widgets6 qt6-qpa-plugins fonts-wine fonts-liberation fonts-dejavu-core; do
  if ! grep -Eq "(^|, )$package([ ,]|t64|$)" <<<"$depends"; then
    rm -f "$deb"
    echo "makedeb: refused: the package's Depends lack $package (is dpkg-dev installed?): $depends" >&2
    exit 1
  fi
done
echo "$deb"
