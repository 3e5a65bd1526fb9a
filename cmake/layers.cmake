# The code is cut into layers, one folder src/<layer> each. Every layer is one
# library, nuv_<layer>, whose sources are globbed, so that files added to the
# folder join it without edits here. A layer names the layers it builds on; it
# links those and may include their headers and those of the layers they
# build on in turn, and nothing else. check_layers.cmake runs before anything
# is compiled and fails the build on an include that points anywhere else.

set_property(GLOBAL PROPERTY NUV_LAYERS "")

# nuv_layer(<name> [DEPENDS <layer>...] [SOURCES <file>...] [EXCLUDE <regex>])
# Without SOURCES every .cpp below src/<name> is compiled; a layer without any
# is a header-only (interface) library.
function(nuv_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "DEPENDS;SOURCES")
  get_property(declared GLOBAL PROPERTY NUV_LAYERS)
  set(allowed ${name})
  foreach(dependency IN LISTS arg_DEPENDS)
    if(NOT dependency IN_LIST declared)
      message(FATAL_ERROR "Layer ${name} builds on ${dependency}, which is not declared before it")
    endif()
    get_property(below GLOBAL PROPERTY NUV_LAYER_${dependency}_ALLOWED)
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY NUV_LAYER_${name}_ALLOWED ${allowed})
  set_property(GLOBAL APPEND PROPERTY NUV_LAYERS ${name})

  set(sources ${arg_SOURCES})
  if(NOT arg_SOURCES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  endif()
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  list(TRANSFORM arg_DEPENDS PREPEND nuv_ OUTPUT_VARIABLE libraries)
  if(sources)
    add_library(nuv_${name} STATIC ${sources})
    target_include_directories(nuv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(nuv_${name} PUBLIC ${libraries})
  else()
    add_library(nuv_${name} INTERFACE)
    target_include_directories(nuv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(nuv_${name} INTERFACE ${libraries})
  endif()
endfunction()

# After the last layer: writes the table of what each layer may include and
# makes every layer wait for the check of all includes under src/.
function(nuv_check_layers)
  get_property(layers GLOBAL PROPERTY NUV_LAYERS)
  set(table "${CMAKE_BINARY_DIR}/layer_table.cmake")
  set(content "set(NUV_LAYERS ${layers})\n")
  foreach(layer IN LISTS layers)
    get_property(allowed GLOBAL PROPERTY NUV_LAYER_${layer}_ALLOWED)
    string(APPEND content "set(NUV_LAYER_${layer}_ALLOWED ${allowed})\n")
  endforeach()
  file(CONFIGURE OUTPUT "${table}" CONTENT "${content}")

  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  set(stamp "${CMAKE_BINARY_DIR}/layers.checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTABLE=${table} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${checked} "${table}" ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that every include points to the same layer or one below"
    VERBATIM)
  add_custom_target(nuv_layer_check DEPENDS "${stamp}")
  foreach(layer IN LISTS layers)
    add_dependencies(nuv_${layer} nuv_layer_check)
  endforeach()
endfunction()
