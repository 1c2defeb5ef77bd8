# Installation into the standard directories and the Debian package.
#
#   cmake --install build --prefix /usr/local     installs the program
#   cpack --config build/CPackConfig.cmake        builds monedit_<version>_<arch>.deb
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
the stock monsters and writes the file back byte for byte.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-wine, fonts-liberation, fonts-dejavu-core")
include(CPack)
