# Fails when a source outside platform/ asks which system it is built for:
# an #if, #ifdef, #ifndef or #elif over _WIN32, _WIN64, Q_OS_*, __linux__,
# __APPLE__, __unix__ or MinGW's own macros. What differs between the systems
# lies in platform/ (platform/core/posix and platform/core/win32,
# platform/qt and platform/win32) behind one interface. Allowed besides: a
# program's main.cpp, which starts the program the system's way, and tests/,
# bench/ and fuzz/, which check or measure what each system does its own way
# (root and permissions, path forms, the console). Inside platform/, the
# headers of platform/core itself (not those of its posix/ and win32/) are
# checked too: they keep one API on both systems.
#   cmake -DSOURCE=<root> -P CheckSystemConditions.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
set(checked)
foreach(folder ${folders})
  # Build trees and hidden folders (.git) hold no source of the project.
  if(NOT IS_DIRECTORY ${SOURCE}/${folder} OR folder MATCHES "^(build|\\.)"
     OR folder MATCHES "^(platform|tests|bench|fuzz)$")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${SOURCE}
       ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.hpp ${SOURCE}/${folder}/*.in)
  list(APPEND checked ${found})
endforeach()
file(GLOB coreHeaders RELATIVE ${SOURCE} ${SOURCE}/platform/core/*.h)
list(APPEND checked ${coreHeaders})

set(directive "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|elifdef|elifndef)[ \t(]")
set(system "(_WIN32|_WIN64|Q_OS_[A-Z0-9_]*|__linux__|__linux|__APPLE__|__unix__|__unix|__MINGW32__|__MINGW64__)")
set(faults)
foreach(file ${checked})
  cmake_path(GET file FILENAME name)
  if(name STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS ${SOURCE}/${file} lines REGEX "${directive}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${system}")
      string(STRIP "${line}" line)
      list(APPEND faults "${file}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A system is asked for outside platform/ or in a platform/core header (put the difference behind a "
                      "platform/core or platform/ interface, one file per system):\n  ${text}")
endif()
list(LENGTH checked count)
message(STATUS "${count} sources outside platform/ and headers of platform/core ask for no system")
