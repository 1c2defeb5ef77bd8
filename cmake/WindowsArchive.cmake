# The archive for Windows: the programs, stripped of their debugging
# information, the licence and a short README, all at the top, so that it
# unpacks straight into the game's folder. Text files get Windows' line ends.
set(MONEDIT_ZIP_NAME monedit-${PROJECT_VERSION}-win${MONEDIT_WINDOWS_BITS}.zip)
set(MONEDIT_ZIP ${CMAKE_BINARY_DIR}/${MONEDIT_ZIP_NAME})
set(MONEDIT_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip-stage)
configure_file(scripts/windows-README.txt ${MONEDIT_ZIP_STAGE}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${MONEDIT_ZIP_STAGE}/LICENSE.txt COPYONLY)
file(READ ${MONEDIT_ZIP_STAGE}/LICENSE.txt licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${MONEDIT_ZIP_STAGE}/LICENSE.txt "${licence}")
file(WRITE ${CMAKE_BINARY_DIR}/zip-name.txt ${MONEDIT_ZIP})
add_custom_command(OUTPUT ${MONEDIT_ZIP}
  COMMAND ${CMAKE_STRIP} -o ${MONEDIT_ZIP_STAGE}/monedit.exe $<TARGET_FILE:monedit>
  COMMAND ${CMAKE_STRIP} -o ${MONEDIT_ZIP_STAGE}/vmobs.exe $<TARGET_FILE:vmobs>
  COMMAND ${CMAKE_COMMAND} -E rm -f ${MONEDIT_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${MONEDIT_ZIP} --format=zip monedit.exe vmobs.exe LICENSE.txt README.txt
  WORKING_DIRECTORY ${MONEDIT_ZIP_STAGE}
  DEPENDS monedit vmobs ${MONEDIT_ZIP_STAGE}/README.txt ${MONEDIT_ZIP_STAGE}/LICENSE.txt
  VERBATIM)
# Made by every build, so that the tests can run what it holds.
add_custom_target(windows_zip ALL DEPENDS ${MONEDIT_ZIP})
