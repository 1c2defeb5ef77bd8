# Builds each probe; every one must fail because "editor/Monedit.h" is not
# found (any other outcome, a success included, fails the test).
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target root_probe_${library}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(result EQUAL 0)
    message(FATAL_ERROR "A source built on ${library} can include editor/Monedit.h")
  endif()
  if(NOT output MATCHES "editor/Monedit.h: No such file or directory|'editor/Monedit.h' file not found")
    message(FATAL_ERROR "The probe of ${library} failed otherwise than on editor/Monedit.h:\n${output}")
  endif()
endforeach()
