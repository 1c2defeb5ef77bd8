#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64, statically linked, for 64-bit
# Windows in build-windows/ and for 32-bit Windows in build-windows32/, and
# makes build-windows/monedit-<version>-win64.zip and
# build-windows32/monedit-<version>-win32.zip: each with monedit.exe,
# vmobs.exe, the licence and a short README. Installs MinGW-w64,
# Wine and what the picture painter needs (it runs on this machine) when they
# are missing (through sudo when not root).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$repo/scripts/deps.sh"
monedit_install_missing "${MONEDIT_PACKAGES[@]}" "${MONEDIT_WINDOWS_PACKAGES[@]}"
for build in "build-windows mingw-w64-x86_64" "build-windows32 mingw-w64-i686"; do
  set -- $build
  cmake -S "$repo" -B "$repo/$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/$2.cmake" >/dev/null
  cmake --build "$repo/$1" --target windows_zip
  echo "Package: $(cat "$repo/$1/zip-name.txt")"
done
