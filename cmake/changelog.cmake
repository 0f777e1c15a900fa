# The Debian changelog's entries, made from the newest section of CHANGELOG.md: its
# version must be the project's, and each "- " bullet becomes a "  * " entry (continuation
# lines indented to match). Sets `changelog_entries` for changelog.in. CMake reads the file
# as a list: an entry holds no semicolon.
set(changelog_source ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source})
file(STRINGS ${changelog_source} changelog_lines)

set(changelog_version "")
set(changelog_entries "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    if(changelog_version)
      break()  # the next, older section
    endif()
    string(REGEX REPLACE "^## +([^ ]+).*" "\\1" changelog_version "${line}")
  elseif(changelog_version AND line MATCHES "^- ")
    string(REGEX REPLACE "^- " "  * " line "${line}")
    string(APPEND changelog_entries "${line}\n")
  elseif(changelog_version AND line MATCHES "^  [^ ]")
    string(APPEND changelog_entries "  ${line}\n")
  endif()
endforeach()

if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest section is '${changelog_version}', not the project's "
                      "version ${PROJECT_VERSION}: add a section for it")
endif()
if(changelog_entries STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md's section ${changelog_version} has no entries")
endif()
string(REGEX REPLACE "\n$" "" changelog_entries "${changelog_entries}")
