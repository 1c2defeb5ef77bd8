# Cross-building for 64-bit Windows on Debian with MinGW-w64 (the POSIX
# threads flavour of GCC, package g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
# Debian's wine64 package installs the loader as wine64 (wine comes with the
# package wine); either runs a 64-bit program.
set(MONEDIT_WINE_NAMES wine wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
