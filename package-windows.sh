#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64, statically linked, in
# build-windows/, and makes build-windows/monedit-<version>-win64.zip:
# monedit.exe, vmobs.exe, the licence and a short README. Installs MinGW-w64,
# Wine and what the picture painter needs (it runs on this machine) when they
# are missing (through sudo when not root).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$repo/scripts/deps.sh"
monedit_install_missing "${MONEDIT_PACKAGES[@]}" "${MONEDIT_WINDOWS_PACKAGES[@]}"
cmake -S "$repo" -B "$repo/build-windows" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$repo/build-windows" --target windows_zip
echo "Package: $(cat "$repo/build-windows/zip-name.txt")"
