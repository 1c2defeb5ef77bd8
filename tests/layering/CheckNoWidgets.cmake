# Builds each probe; every one must fail because <QWidget> is not found (any
# other outcome, a success included, fails the test).
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target widget_probe_${library}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(result EQUAL 0)
    message(FATAL_ERROR "A source built on ${library} can include <QWidget>")
  endif()
  if(NOT output MATCHES "QWidget: No such file or directory|'QWidget' file not found")
    message(FATAL_ERROR "The probe of ${library} failed otherwise than on <QWidget>:\n${output}")
  endif()
endforeach()
