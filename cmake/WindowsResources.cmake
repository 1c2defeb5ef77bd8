# The resources of monedit.exe and vmobs.exe, compiled by the toolchain's
# windres: the application icon (the art generator's PNGs of art/monedit.svg
# at 16, 32, 48 and 256 pixels, put into one .ico by icotool of icoutils), a
# version resource and the application manifest (windows/*.in).
enable_language(RC)

find_program(MONEDIT_ICOTOOL icotool REQUIRED)
set(MONEDIT_ICO ${CMAKE_BINARY_DIR}/monedit.ico)
# The 256-pixel image is kept as PNG inside the icon file (-r), as Windows
# reads it from Vista on; the others as bitmaps with their alpha.
set(ico_images)
foreach(png ${MONEDIT_ICON_PNGS})
  if(png MATCHES "-256\\.png$")
    list(APPEND ico_images -r ${png})
  else()
    list(APPEND ico_images ${png})
  endif()
endforeach()
add_custom_command(OUTPUT ${MONEDIT_ICO}
  COMMAND ${MONEDIT_ICOTOOL} -c -o ${MONEDIT_ICO} ${ico_images}
  DEPENDS ${MONEDIT_ICON_PNGS}
  COMMENT "Making the icon file"
  VERBATIM)
add_custom_target(monedit_ico DEPENDS ${MONEDIT_ICO})
if(TARGET host_artwork)
  add_dependencies(monedit_ico host_artwork)
endif()

# The version as Windows keeps it (1.02: 1,2,0,0), the copyright line of the
# licence and its name.
math(EXPR minor "${PROJECT_VERSION_MINOR}")
set(MONEDIT_RC_VERSION "${PROJECT_VERSION_MAJOR},${minor},0,0")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines LIMIT_COUNT 3)
list(GET licence_lines 0 licence_name)
list(GET licence_lines 2 copyright)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" MONEDIT_RC_COMPANY "${copyright}")
set(MONEDIT_RC_COPYRIGHT "${copyright}. ${licence_name}.")

# monedit_windows_resources(TARGET DESCRIPTION [GUI])
function(monedit_windows_resources target description)
  set(MONEDIT_RC_NAME ${target})
  set(MONEDIT_RC_DESCRIPTION "${description}")
  set(MONEDIT_RC_FILE ${target}.exe)
  set(MONEDIT_RC_MANIFEST ${CMAKE_BINARY_DIR}/${target}.manifest)
  set(MONEDIT_RC_WINDOWS_SETTINGS "")
  if(ARGN STREQUAL "GUI")
    set(MONEDIT_RC_WINDOWS_SETTINGS [=[
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <!-- Scaled by the program itself: per monitor, version 2 where Windows
           has it (Windows 10 1703 and later), else per monitor (8.1), else
           at the system's DPI (Vista to 8, which read only dpiAware). -->
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
    </windowsSettings>
  </application>
]=])
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${MONEDIT_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${MONEDIT_ICO};${MONEDIT_RC_MANIFEST}")
  add_dependencies(${target} monedit_ico)
endfunction()

monedit_windows_resources(monedit "Varnholt Monster Editor" GUI)
monedit_windows_resources(vmobs "Varnholt monster file tool")
