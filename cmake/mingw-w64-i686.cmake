# Cross-building for 32-bit Windows on Debian with MinGW-w64 (the POSIX
# threads flavour of GCC, package g++-mingw-w64-i686-posix). The programs
# are linked statically, so that an .exe needs nothing but what every
# Windows has; CTest runs them under Wine.
#
#   cmake -S . -B build-windows32 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#
# The same sources as the 64-bit build (mingw-w64-x86_64.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# A 32-bit program needs Wine's 32-bit loader (package wine32 of the i386
# architecture, see scripts/deps.sh), which Debian's wine script runs.
find_program(MONEDIT_WINE NAMES wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MONEDIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MONEDIT_WINE})
endif()
