#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in an ordinary
# build, once built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
# (that build also runs the fuzz targets for a bounded time); then builds the
# Windows programs with MinGW-w64, for 64-bit and for 32-bit Windows, and runs
# their tests under Wine.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$repo/scripts/deps.sh"
monedit_install_missing "${MONEDIT_PACKAGES[@]}" "${MONEDIT_TEST_PACKAGES[@]}" "${MONEDIT_WINDOWS_PACKAGES[@]}"
jobs=$(nproc)

# Warnings are errors here, as in CI.
cmake -S "$repo" -B "$repo/build" -G Ninja -DMONEDIT_BENCH=ON -DMONEDIT_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$repo/build" -j "$jobs"
ctest --test-dir "$repo/build" --output-on-failure -j "$jobs"

cmake -S "$repo" -B "$repo/build-asan" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DMONEDIT_SANITIZE=ON -DMONEDIT_FUZZ=ON -DMONEDIT_BENCH=OFF -DMONEDIT_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$repo/build-asan" -j "$jobs"
ctest --test-dir "$repo/build-asan" --output-on-failure -j "$jobs"

# Windows: monedit.exe and vmobs.exe, tested under Wine in a Wine prefix of
# the build tree, with the pictures that the first build painted.
cmake -S "$repo" -B "$repo/build-windows" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" -DMONEDIT_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DMONEDIT_ART_DIR="$repo/build/art/pictures"
cmake --build "$repo/build-windows" -j "$jobs"
ctest --test-dir "$repo/build-windows" --output-on-failure -j "$jobs"

# The same for 32-bit Windows, from the same sources, in a build tree and a
# Wine prefix of its own.
cmake -S "$repo" -B "$repo/build-windows32" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-i686.cmake" -DMONEDIT_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DMONEDIT_ART_DIR="$repo/build/art/pictures"
cmake --build "$repo/build-windows32" -j "$jobs"
ctest --test-dir "$repo/build-windows32" --output-on-failure -j "$jobs"
