# `cmake --install` puts the executable in games/, the window and video modules in
# lib/bbs-intro/, the manual (gzip -9n) in share/man/man6/, the console font in share/bbs-intro/ (where the
# program looks first, from its own place) and the copyright file, with the font's
# licence, in share/doc/bbs-intro/. `cpack -G DEB` makes a Debian package of that, stripped,
# with its library dependencies worked out by dpkg-shlibdeps; it asks no question when
# installed: the font is inside, console-data is only suggested. tools/check-package builds
# it and runs lintian on it.
include(GNUInstallDirs)

foreach(file ${BBS_FONT_FILE} ${BBS_FONT_LICENCE})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: install the console-data package (tools/install-deps)")
  endif()
endforeach()

set(package_dir ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "bbs-intro developers <bbs-intro@example.invalid>")  # the changelog's too

# The manual and the changelog, compressed as Debian's policy asks: gzip -9n, no name or
# time in the header, so the same source gives the same bytes.
find_program(GZIP_EXE gzip REQUIRED)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${package_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${package_dir}/bbs-intro.6.gz ${package_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/bbs-intro.6 ${package_dir}/bbs-intro.6
  COMMAND ${CMAKE_COMMAND} -E copy ${package_dir}/changelog ${package_dir}/changelog.plain
  COMMAND ${GZIP_EXE} -9nf ${package_dir}/bbs-intro.6
  COMMAND ${GZIP_EXE} -9nf ${package_dir}/changelog.plain
  COMMAND ${CMAKE_COMMAND} -E rename ${package_dir}/changelog.plain.gz ${package_dir}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/bbs-intro.6 ${package_dir}/changelog
  COMMENT "Compressing the manual and the changelog"
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${package_dir}/bbs-intro.6.gz ${package_dir}/changelog.gz)

# The copyright file: the program's licence, then the font's, as console-data states it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE program_licence)
file(READ ${BBS_FONT_LICENCE} font_licence)
string(REGEX REPLACE "\n+$" "" program_licence "${program_licence}")
string(REGEX REPLACE "\n+$" "" font_licence "${font_licence}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${package_dir}/copyright @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${BBS_FONT_LICENCE})

install(FILES ${package_dir}/bbs-intro.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${BBS_FONT_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/bbs-intro
        RENAME default8x16.psf.gz)
install(FILES ${package_dir}/copyright ${package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bbs-intro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bbs-intro)
set(CPACK_PACKAGE_VENDOR "The bbs-intro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VGA bulletin-board intro on a small emulated PC")
set(CPACK_PACKAGE_DESCRIPTION
    "An animated advertisement for a dial-up bulletin board, as it ran from a DOS
prompt on a VGA PC: a gold logo fades in over a starfield with a bouncing ball
and its reflection, flashes to white on any key, and leaves the board's text
page with a magenta copper bar sweeping under it until Esc. It runs in a window
paced like a 70 Hz VGA monitor, or headless in virtual time, writing
screenshots, frames, GIF and video recordings.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS console-data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
