# Fails when a file under src/<layer> includes a header of a layer that
# <layer> does not build on (see layers.cmake). Run with -DSOURCE_DIR,
# -DTABLE (the table nuv_check_layers writes) and -DSTAMP (touched on success).
cmake_minimum_required(VERSION 3.25)
include("${TABLE}")

set(violations "")
foreach(layer IN LISTS NUV_LAYERS)
  set(allowed ${NUV_LAYER_${layer}_ALLOWED})
  list(JOIN allowed ", " allowedText)
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "[\"<]([^\">]*)[\">]" unused "${line}")
      set(path "${CMAKE_MATCH_1}")
      string(FIND "${path}" "/" slash)
      if(slash EQUAL -1)
        continue()   # a file beside it, or a system header
      endif()
      string(SUBSTRING "${path}" 0 ${slash} top)
      # Quoted includes name a layer; angle-bracket ones are checked when they do.
      string(REGEX MATCH "\"" quoted "${line}")
      if(NOT top IN_LIST NUV_LAYERS AND NOT quoted)
        continue()
      endif()
      if(NOT top IN_LIST allowed)
        list(APPEND violations "  ${shown}: includes \"${path}\", but ${layer} may include only ${allowedText}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" report)
  message(FATAL_ERROR "Includes that point outside their layer's reach:\n${report}")
endif()
file(TOUCH "${STAMP}")
