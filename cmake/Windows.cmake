# The build for Windows (MinGW-w64, see mingw-w64-x86_64.cmake), with no Qt at
# all: the platform layer on the system's own controls (platform/win32), the
# roster and its file, the colour codes, the pictures (painted on the build
# machine, see art/CMakeLists.txt), the About box, monedit.exe, vmobs.exe and
# their tests, which CTest runs under Wine.

# The header-only libraries are Debian's, installed for the build machine
# under /usr/include, which the cross compiler must not search as a whole
# (glibc's headers would shadow MinGW's). Each comes through a folder of its
# own that holds only a link to it.
set(MONEDIT_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
function(monedit_host_header_library target folder)
  find_path(MONEDIT_HOST_${folder} ${folder} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT MONEDIT_HOST_${folder})
    message(FATAL_ERROR "${folder}/ not found under /usr/include (see scripts/deps.sh)")
  endif()
  set(dir ${MONEDIT_HOST_HEADERS}/${folder})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${MONEDIT_HOST_${folder}}/${folder} ${dir}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()
monedit_host_header_library(CLI11::CLI11 CLI)
monedit_host_header_library(nlohmann_json::nlohmann_json nlohmann)
monedit_host_header_library(doctest::doctest doctest)

# As on Linux, though without the ELF hardening flags; file offsets are
# 64-bit as there.
add_library(monedit_warnings INTERFACE)
target_compile_options(monedit_warnings INTERFACE -Wall -Wextra -Wpedantic)
add_compile_definitions(_FILE_OFFSET_BITS=64 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)

# Hardening: stack canaries, with the guard of windows/StackGuard.cpp in
# every target (the checked buffer functions come from GCC's libssp, linked
# statically as everything else), and MinGW-w64's checked buffer functions,
# whose highest level is 2. Address space randomisation and no-execute data
# are binutils' defaults.
add_compile_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
add_link_options(-fstack-protector-strong)
target_sources(monedit_warnings INTERFACE ${PROJECT_SOURCE_DIR}/cmake/windows/StackGuard.cpp)

# 32-bit (i686) or 64-bit (x86_64) Windows, as the toolchain file says: the
# archive's name, its README and the manifests tell them apart. The oldest
# Windows is the oldest that has every function the programs import
# (objdump -p): Vista, for GetTickCount64, GetFileInformationByHandleEx,
# SetFileInformationByHandle and %LOCALAPPDATA%. Anything newer is looked up
# at run time, with a way for older versions. (The README's text comes with
# Windows' line ends: configure_file gives them to the README's own lines,
# not to what is put into them.)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MONEDIT_WINDOWS_BITS 32)
  set(MONEDIT_WINDOWS_NEEDS "This build runs on 32-bit and 64-bit Windows, Windows Vista or later\r\n(Windows 7, 8, 8.1, 10 and 11 included). For 64-bit Windows there is\r\nalso monedit-${PROJECT_VERSION}-win64.zip.")
else()
  set(MONEDIT_WINDOWS_BITS 64)
  set(MONEDIT_WINDOWS_NEEDS "This build runs on 64-bit Windows, Windows Vista x64 or later (Windows 7,\r\n8, 8.1, 10 and 11 included). For 32-bit Windows there is\r\nmonedit-${PROJECT_VERSION}-win32.zip.")
endif()

include(GNUInstallDirs)
enable_testing()

add_subdirectory(art)
add_subdirectory(platform)
add_subdirectory(roster)
add_subdirectory(colourtext)
add_subdirectory(about)
add_subdirectory(editor)
add_subdirectory(vmobs)
# The programs' resources (icon, version, manifest), made by the toolchain's
# windres.
include(cmake/WindowsResources.cmake)
# The start-up benchmark's programs, run by hand (bench/bench_wine_startup.py).
add_subdirectory(bench/win32)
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

if(MONEDIT_TESTS)
  # The tests' Wine prefix, made once by the wine_prefix test (tests/portable).
  set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_subdirectory(tests/scratch)
  add_subdirectory(tests/portable)
  add_subdirectory(tests/core)
  add_subdirectory(tests/e2e)
  add_subdirectory(tests/win32)
endif()

