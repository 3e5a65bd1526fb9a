# The release archive of this build: the program and what an operator needs
# beside it, installed into one folder and packed by CPack, a .zip on
# Windows and a .tar.gz on Linux (package presets "windows" and "linux";
# README, "Release archives"). The texts are copied at build time into
# release-texts/ of the build folder, in the line endings of the archive's
# system, and the tests read those copies (tests/release/).

# The version is kept once, in the program's header.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/entry/program_version.h nuv_version_line REGEX "#define NUV_VERSION_TEXT ")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" NUV_VERSION "${nuv_version_line}")
if(NOT NUV_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "No version in src/entry/program_version.h (NUV_VERSION_TEXT): '${NUV_VERSION}'")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/entry/program_version.h)

set(NUV_RELEASE_FOLDER ${CMAKE_BINARY_DIR}/release-texts)
if(WIN32)
  # Notepad before Windows 10 shows a file of LF lines as one line.
  set(nuv_newline CRLF)
else()
  set(nuv_newline LF)
endif()

set(nuv_release_texts)
# nuv_release_text(<name in the archive> <source> [SECTION <heading> TITLE <title>])
function(nuv_release_text name source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SECTION;TITLE" "")
  set(output ${NUV_RELEASE_FOLDER}/${name})
  set(section_args)
  if(arg_SECTION)
    set(section_args -DSECTION=${arg_SECTION} -DTITLE=${arg_TITLE})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -DNEWLINE=${nuv_newline} ${section_args}
            -P ${CMAKE_SOURCE_DIR}/cmake/release_text.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/release_text.cmake
    VERBATIM)
  set(nuv_release_texts ${nuv_release_texts} ${output} PARENT_SCOPE)
endfunction()

nuv_release_text(README.md ${CMAKE_SOURCE_DIR}/README.md)
# The exit-code table is README's section, whose rows a test keeps equal to
# the program's outcome table.
nuv_release_text(EXIT-CODES.md ${CMAKE_SOURCE_DIR}/README.md SECTION "Exit codes"
                 TITLE "NUVDravFlasher ${NUV_VERSION}: exit codes")
# Every key of the key table with its built-in value (tests/release/ holds
# the sample to the key table).
nuv_release_text(DRAV.ini ${CMAKE_SOURCE_DIR}/dist/DRAV.ini)
add_custom_target(nuv_release_texts ALL DEPENDS ${nuv_release_texts})

install(TARGETS NUVDravFlasher RUNTIME DESTINATION .)
install(FILES ${nuv_release_texts} DESTINATION .)
if(NOT WIN32)
  # In udev/ as in the repository, where the program's refusal lines point.
  install(FILES udev/70-nuvdrav-sensorhub.rules DESTINATION udev)
  install(PROGRAMS udev/install-udev-rule.sh DESTINATION udev)
endif()

# `cmake --install` without a prefix fills the same folder as the archive,
# inside the build folder, rather than spreading these files over /usr/local.
if(WIN32)
  set(nuv_system windows-x64)
else()
  set(nuv_system linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(nuv_package NUVDravFlasher-${NUV_VERSION}-${nuv_system})
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  # An archive of a debug build is never taken for a release.
  string(TOLOWER "-${CMAKE_BUILD_TYPE}" nuv_build_suffix)
  string(APPEND nuv_package "${nuv_build_suffix}")
endif()
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/${nuv_package} CACHE PATH "Install folder" FORCE)
endif()

set(CPACK_PACKAGE_NAME NUVDravFlasher)
set(CPACK_PACKAGE_VENDOR NUVDravFlasher)
set(CPACK_PACKAGE_VERSION ${NUV_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${nuv_package})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
