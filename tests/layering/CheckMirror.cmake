# The two sides of the window layer mirror each other file for file: every
# file of platform/qt/ has its namesake in platform/win32/ and the other way
# round (so an interface header platform/X.h that a toolkit implements has
# qt/X.cpp and win32/X.cpp, and a private helper that both need has the same
# name on both sides). What only one system has is listed here, by name
# without its extension, with the reason.
#   cmake -DSOURCE=<root> -P CheckMirror.cmake

cmake_minimum_required(VERSION 3.25)

# Only on the Qt side.
set(QT_ONLY
  # The press and release of a label's or picture's own widget; on Windows
  # these controls have no window and the form's window tracks the press.
  Click
  # Subclasses of Qt's line and text edits; Windows' own edit controls are
  # subclassed by their window procedure in Edit.cpp and RichEdit.cpp.
  EditWidget
  RichEditWidget
  # Qt's key events turned into the typed byte; Windows gives it as WM_CHAR.
  TypedKey
  TypingWidget
  # The X11 start-up notification and the requests to the X server that Qt
  # does not make: there is no X server on Windows.
  StartupNotification
  X11
  # A window that a Wayland compositor maximises or puts full screen takes
  # the size it is given for one frame and then leaves the state; Windows
  # keeps a window of one size at its size by itself.
  OneSize
)
# Only on the Windows side.
set(WIN32_ONLY
  # Lengths at the monitor's DPI: Windows leaves the scaling to the program,
  # Qt scales by itself.
  Dpi
  # Loading comctl32 and riched20 from the system's folder only (Windows
  # looks in the program's folder first).
  SystemLibraries
  # Owners of GDI objects, device contexts, icons and handles; Qt's own
  # classes own what they make.
  Scoped
)

function(stems_of folder out)
  file(GLOB files RELATIVE ${SOURCE}/${folder} ${SOURCE}/${folder}/*)
  list(REMOVE_ITEM files CMakeLists.txt)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

stems_of(platform/qt qt)
stems_of(platform/win32 win32)

set(faults)
foreach(file IN LISTS qt)
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${file}")
  if(NOT stem IN_LIST QT_ONLY AND NOT file IN_LIST win32)
    string(APPEND faults "platform/qt/${file} has no namesake platform/win32/${file}\n")
  endif()
endforeach()
foreach(file IN LISTS win32)
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${file}")
  if(NOT stem IN_LIST WIN32_ONLY AND NOT file IN_LIST qt)
    string(APPEND faults "platform/win32/${file} has no namesake platform/qt/${file}\n")
  endif()
endforeach()
# An entry of the lists that no longer names a file of its side is stale.
foreach(side qt win32)
  string(TOUPPER ${side}_ONLY list)
  foreach(stem IN LISTS ${list})
    set(found FALSE)
    foreach(file IN LISTS ${side})
      if(file MATCHES "^${stem}\\.")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      string(APPEND faults "${stem} is listed as only in platform/${side}/, which has no such file\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The two sides of the window layer do not mirror each other:\n${faults}")
endif()
