# The build for Linux, on Qt: the sanitizers or the hardening flags, and the
# packages that the programs, the tests and the X11 start-up notification use.

if(MONEDIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()


# Hardening, as Debian builds its packages and more: a position-independent
# program, checked buffer functions (level 3, the sizes known at run time,
# where the compiler has __builtin_dynamic_object_size: GCC 12, Clang 14;
# else 2), stack canaries, stack clash protection, control-flow protection
# (Intel CET: indirect branch tracking and the shadow stack, marked in the
# program's GNU property note) and read-only relocations bound at start. The
# sanitizer build checks more by itself and gets none of this.
if(NOT MONEDIT_SANITIZE)
  include(CheckPIESupported)
  include(CheckCXXCompilerFlag)
  include(CheckCXXSourceCompiles)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_cxx_source_compiles([=[
    #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
    #error no dynamic object size
    #endif
    int main() { return 0; }]=] MONEDIT_HAS_DYNAMIC_OBJECT_SIZE)
  set(fortify 2)
  if(MONEDIT_HAS_DYNAMIC_OBJECT_SIZE)
    set(fortify 3)
  endif()
  add_compile_options(-fstack-protector-strong
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify}>")
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "MONEDIT_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(-Wl,-z,relro,-z,now)
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg)
# Qt Test only for what drives the window: the tests, and the editor's
# benchmark (bench/CMakeLists.txt asks for it there).
if(MONEDIT_TESTS)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
endif()
# vmobs: its command line and its JSON.
find_package(CLI11 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
qt_standard_project_setup()
# Both programs link only the system's libraries, so they carry no library
# search path of their own. The one Qt's set-up gives an installed program
# ($ORIGIN) would have CMake pad the build tree's programs with empty entries
# to make room for it, and an empty entry is the current directory: started
# in a game directory, they would load a library of that name from there.
set(CMAKE_INSTALL_RPATH "")
# The X11 start-up notification and its test listener talk to the X server.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The session manager's connection (libICE, which the toolkit's session
# management runs on): the program handles its loss itself.
pkg_check_modules(ICE REQUIRED IMPORTED_TARGET ice)
