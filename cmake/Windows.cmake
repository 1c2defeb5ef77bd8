# The build for Windows (MinGW-w64, see mingw-w64-x86_64.cmake), with no Qt at
# all: the platform layer on the system's own controls (platform/win32), the
# roster and its file, the colour codes, the pictures (painted on the build
# machine, see art/CMakeLists.txt), the About box, monedit.exe, vmobs.exe and
# their tests, which CTest runs under Wine. This file sets the build up; the
# top CMakeLists.txt adds the same folders as on Linux, then the resources
# (WindowsResources.cmake) and the archive (WindowsArchive.cmake).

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
