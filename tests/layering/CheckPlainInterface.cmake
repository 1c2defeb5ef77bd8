# The control interface is plain C++, so that another toolkit can stand
# beside the Qt side: each header of platform/ compiles on its own with the
# source root as its only include path (no Qt headers to be found), and names
# no Qt type, not even one declared ahead; and no file outside platform/qt/
# (the tests and benchmarks aside) includes a header of the Qt side.
#   cmake -DSOURCE=<root> -DCXX=<compiler> -DWORK=<scratch dir> -P CheckPlainInterface.cmake

cmake_minimum_required(VERSION 3.25)

set(faults)
file(GLOB headers RELATIVE ${SOURCE} ${SOURCE}/platform/*.h)
foreach(header ${headers})
  set(probe ${WORK}/interface_probe.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                          -I${SOURCE} ${probe}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND faults "${header} does not compile alone, without Qt:\n${output}\n")
  endif()
  # Qt's names outside comments: a class QSomething, the Qt namespace.
  file(STRINGS ${SOURCE}/${header} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9_]*|Qt::)")
      string(APPEND faults "${header}:${number} names a Qt type: ${line}\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*.cpp ${SOURCE}/*.h)
foreach(file ${sources})
  if(file MATCHES "^(build[^/]*|platform/qt|tests|bench)/")
    continue()
  endif()
  file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/qt/")
  foreach(include IN LISTS includes)
    string(APPEND faults "${file} includes the Qt side: ${include}\n")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
