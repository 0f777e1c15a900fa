# `cmake --install` puts the executable in games/, the window and video modules in
# lib/games/bbs-intro/, the manual (gzip -9n) in share/man/man6/, the console font in
# share/bbs-intro/ (where the program looks first, from its own place), the copyright file,
# with the font's licence, in share/doc/bbs-intro/, and the desktop entry, its icons and the
# AppStream metadata where desktops look for them. `cpack -G DEB` makes two Debian packages
# of that, stripped, with their library dependencies worked out by dpkg-shlibdeps:
# bbs-intro, everything but the video module, and bbs-intro-video, the module and FFmpeg's
# libraries, which bbs-intro recommends; neither asks a question when installed (the font
# is inside, console-data is only suggested). tools/check-package builds them and runs
# lintian and appstreamcli on them.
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

# The icons: a frame of the scene as the program's own headless screenshot, scaled sharply
# to a 4:3 size whose centred square (the logo, its reflection and the ball) is the icon.
set(icon_files)
foreach(icon 48:76x57 256:400x300)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 side)
  list(GET icon 1 shot_size)
  set(shot ${package_dir}/scene-${shot_size}.png)
  set(icon_file ${package_dir}/icons/${side}x${side}/apps/bbs-intro.png)
  add_custom_command(
    OUTPUT ${icon_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}/icons/${side}x${side}/apps
    COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp
            $<TARGET_FILE:bbs-intro> --headless --keys= --shape ${shot_size} --screenshot 3s=${shot}
    COMMAND square_icon ${shot} ${side} ${icon_file}
    DEPENDS bbs-intro square_icon
    COMMENT "Making the ${side} px icon from a frame of the scene"
    VERBATIM)
  list(APPEND icon_files ${icon_file})
  install(FILES ${icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()

add_custom_target(package_files ALL DEPENDS ${package_dir}/bbs-intro.6.gz ${package_dir}/changelog.gz
                  ${icon_files})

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
install(FILES ${PROJECT_SOURCE_DIR}/cmake/bbs-intro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/org.example.bbs_intro.metainfo.xml.in
               ${package_dir}/org.example.bbs_intro.metainfo.xml @ONLY)
install(FILES ${package_dir}/org.example.bbs_intro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The video package's own copyright file (the module is all the program's) and changelog.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright-video.in ${package_dir}/copyright-video @ONLY)
install(FILES ${package_dir}/copyright-video DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bbs-intro-video
        RENAME copyright COMPONENT video)
install(FILES ${package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bbs-intro-video
        COMPONENT video)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main video)
set(CPACK_PACKAGE_NAME bbs-intro)
set(CPACK_PACKAGE_VENDOR "The bbs-intro developers")
# Each package's description begins with its own summary line. CPack would put one summary
# line before both unless that line is its own default, which it then leaves out.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_COMPONENT_MAIN_DESCRIPTION
    "VGA bulletin-board intro on a small emulated PC
An animated advertisement for a dial-up bulletin board, as it ran from a DOS
prompt on a VGA PC: a gold logo fades in over a starfield with a bouncing ball
and its reflection, flashes to white on any key, and leaves the board's text
page with a magenta copper bar sweeping under it until Esc. It runs in a window
paced like a 70 Hz VGA monitor, or headless in virtual time, writing
screenshots, frames and GIF recordings (videos with bbs-intro-video).")
set(CPACK_COMPONENT_VIDEO_DESCRIPTION
    "video recording for the VGA bulletin-board intro
The module that lets bbs-intro record its runs as MP4 (H.264), WebM (VP9)
and lossless MKV (FFV1) videos, through FFmpeg's libraries. Without it,
bbs-intro does everything else, GIF recordings included.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_MAIN_PACKAGE_NAME bbs-intro)
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS bbs-intro-video)
set(CPACK_DEBIAN_MAIN_PACKAGE_SUGGESTS console-data)

set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME bbs-intro-video)
set(CPACK_DEBIAN_VIDEO_PACKAGE_DEPENDS "bbs-intro (= ${PROJECT_VERSION})")
include(CPack)
