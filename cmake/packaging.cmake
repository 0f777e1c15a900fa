# `cmake --install` puts the executable in bin/ and the manual in share/man/man6/;
# `cpack -G DEB` makes a Debian package that pulls in the runtime libraries and the font.
include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/bbs-intro.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME bbs-intro)
set(CPACK_PACKAGE_VENDOR "The bbs-intro developers")
set(CPACK_PACKAGE_CONTACT "bbs-intro developers <bbs-intro@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16, libgif7, zlib1g, console-data")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
