# Installation into the standard directories and the Debian package.
#
#   cmake --install build --prefix /usr/local     installs the program
#   cpack --config build/CPackConfig.cmake        builds monedit_<version>_<arch>.deb
#                                                 (./package.sh does all of it)
#
# The desktop entry, the AppStream metainfo and the icons share the
# reverse-DNS id below; the icons are the art library's scalable SVG and its
# 48 x 48 rendering.

set(MONEDIT_APP_ID net.varnholt.MonsterEditor)
set(MONEDIT_DIST_DIR ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${MONEDIT_DIST_DIR}/${MONEDIT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MONEDIT_DIST_DIR}/${MONEDIT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MONEDIT_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MONEDIT_APP_ID}.svg)
install(FILES ${MONEDIT_ICON_PNG48}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${MONEDIT_APP_ID}.png)

# monedit_install_gzipped(FILE DESTINATION): installs FILE compressed as
# Debian wants manual pages and changelogs, by gzip -9 with neither name nor
# time stamp in the header, so that the package is the same on every build.
function(monedit_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${file} ${compressed}
    DEPENDS ${file} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

monedit_install_gzipped(${MONEDIT_DIST_DIR}/monedit.1 ${CMAKE_INSTALL_MANDIR}/man1)
monedit_install_gzipped(${MONEDIT_DIST_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${MONEDIT_DIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${MONEDIT_DIST_DIR}/monedit.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME monedit)

# The package. Besides the libraries that dpkg-shlibdeps finds, the program
# loads at run time Qt's platform plugins and the fonts that stand in for the
# faces of its layout (Wine's MS Sans Serif and System, Liberation, DejaVu).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME monedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnholt")
set(CPACK_PACKAGE_CONTACT "Varnholt maintainers <maintainers@varnholt.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the monster file of the Varnholt door game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Varnholt door game keeps its 131 monsters in vmobs.dat in the game's\n\
directory. Started there, the editor changes every monster's name, weapon,\n\
death message and numbers, shows the game's colour codes in colour, restores\n\
the stock monsters and writes the file back byte for byte. The companion\n\
command vmobs exports the monsters to CSV or JSON and imports them back,\n\
checks a monster file and compares two of them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Run on the staged files before they are packed: see the script.
set(CPACK_PRE_BUILD_SCRIPTS ${MONEDIT_DIST_DIR}/PrepareDeb.cmake)
set(CPACK_MONEDIT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-wine, fonts-liberation, fonts-dejavu-core")
include(CPack)
