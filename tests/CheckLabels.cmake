# Fails when a CTest case of the build tree has none of the labels unit, e2e
# and package.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -LE "^(unit|e2e|package)$"
                OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "CTest cases without one of the labels unit, e2e, package:\n${listed}")
endif()
