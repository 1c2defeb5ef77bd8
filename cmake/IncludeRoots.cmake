# Each library's include root: a folder of its own in the build tree that
# holds one symbolic link, named after the library's folder, to that folder
# ("include/roster/roster" -> roster/), so that "roster/Monster.h" is found
# by the library itself and by what links it, and by nothing else. A folder
# of the tree is seen only through a link to its library, and only as far
# as CMake passes include paths on: a PRIVATE link stops there.
#   monedit_include_root(<target> <folder, from the source root>)
function(monedit_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
