# Fails when the cases of the toolkit-free suite that a build lists differ
# from cases.txt: the same list on Linux and under Wine, but for the lines
# that cases.txt marks as one system's own.
#   cmake -DCASES=<cases.txt> -DSYSTEM=posix|windows -DDIR=<folder of the tests>
#         -DSUFFIX=<.exe or nothing> -DTESTS=a|b|... [-DRUN=wine-runner|args|...] -P CheckCaseList.cmake

cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" tests "${TESTS}")
string(REPLACE "|" ";" run "${RUN}")

# What cases.txt expects here: "<test>: <case>" on both systems,
# "<test> (<system> only): <case>" on that one alone.
file(STRINGS ${CASES} lines)
set(expected "")
foreach(line ${lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^([^ :]+) \\(([a-z]+) only\\): (.*)$")
    if(CMAKE_MATCH_2 STREQUAL SYSTEM)
      string(APPEND expected "${CMAKE_MATCH_1}: ${CMAKE_MATCH_3}\n")
    endif()
  else()
    string(APPEND expected "${line}\n")
  endif()
endforeach()

# What each test lists (doctest: the names between two rules of = signs).
set(listed "")
foreach(test ${tests})
  execute_process(COMMAND ${run} ${DIR}/${test}${SUFFIX} --list-test-cases
                  OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${test} --list-test-cases failed (${status}):\n${output}")
  endif()
  string(REPLACE "\r" "" output "${output}")
  string(REGEX MATCH "=+\n(.*)\n=+\n" block "${output}")
  string(REGEX REPLACE "\n=+\n$" "" block "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n" "\n${test}: " block "${test}: ${block}")
  string(APPEND listed "${block}\n")
endforeach()

if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "The cases listed on ${SYSTEM} are not those of ${CASES}.\nListed:\n${listed}\nExpected:\n${expected}")
endif()
message(STATUS "${SYSTEM}: the cases of ${CASES}")
