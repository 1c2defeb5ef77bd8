# Cross-building for 32-bit Windows on Debian with MinGW-w64 (the POSIX
# threads flavour of GCC, package g++-mingw-w64-i686-posix), from the same
# sources as the 64-bit build (mingw-w64-x86_64.cmake).
#
#   cmake -S . -B build-windows32 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
# A 32-bit program needs Wine's 32-bit loader (package wine32 of the i386
# architecture, see scripts/deps.sh), which Debian's wine script runs.
set(MONEDIT_WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
