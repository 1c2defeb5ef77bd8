# Run by CPack on the staged files, before it packs them.
cmake_policy(VERSION 3.25)  # find_program() wants programs that can be run

# The package's Depends come from dpkg-shlibdeps; without it CPack would
# still make a package, one that installs and then cannot find the Qt
# libraries. Refuse instead.
find_program(MONEDIT_SHLIBDEPS dpkg-shlibdeps)
if(NOT MONEDIT_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is missing: "
                      "the package's dependencies cannot be computed")
endif()

# CPack's strip leaves the compilers' version notes (.comment, .note) in
# every program; like dh_strip, take them out.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_MONEDIT_OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
