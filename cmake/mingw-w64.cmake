# What the two Windows toolchain files (mingw-w64-x86_64.cmake,
# mingw-w64-i686.cmake) share, once they have set CMAKE_SYSTEM_PROCESSOR,
# MINGW_TRIPLET and the Wine loaders that run their programs
# (MONEDIT_WINE_NAMES). The programs are linked statically, so that an .exe
# needs nothing but what every Windows has; CTest runs them under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(MONEDIT_WINE NAMES ${MONEDIT_WINE_NAMES} PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MONEDIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MONEDIT_WINE})
endif()
