# Copies a text file into the release folder, in the line endings of the
# archive's system, at build time:
#   cmake -DINPUT=... -DOUTPUT=... -DNEWLINE=LF|CRLF [-DSECTION=heading -DTITLE=text] -P release_text.cmake
# With SECTION, only that "## " section of a Markdown file is written (up to
# the next "## " heading), under the heading TITLE and a line that names the
# file it came from: one source of truth, shipped on its own as well.

foreach(required INPUT OUTPUT NEWLINE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "release_text.cmake: ${required} is not set")
  endif()
endforeach()

file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")

if(DEFINED SECTION)
  string(FIND "\n${text}" "\n## ${SECTION}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "release_text.cmake: no section '## ${SECTION}' in ${INPUT}")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  # The first line is the heading itself; the section ends at the next one.
  string(FIND "${text}" "\n## " next)
  if(NOT next EQUAL -1)
    string(SUBSTRING "${text}" 0 ${next} text)
    string(APPEND text "\n")
  endif()
  get_filename_component(source_name "${INPUT}" NAME)
  set(text "# ${TITLE}\n\nFrom ${source_name}, which explains the names used here.\n\n${text}")
endif()

if(NEWLINE STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" text "${text}")
elseif(NOT NEWLINE STREQUAL "LF")
  message(FATAL_ERROR "release_text.cmake: NEWLINE is LF or CRLF, not '${NEWLINE}'")
endif()
file(WRITE "${OUTPUT}" "${text}")
