# Collects the C++ sources of a folder (not recursing), so adding a file needs
# no CMake edit.
function(lunsen_glob_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Everything that goes into the plug-in is compiled with hidden visibility, so
# the shared library exports only EntryPointFunc.
function(lunsen_plugin_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_link_libraries(${name} PUBLIC lunsen_sdk)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY LUNSEN_PLUGIN_OBJECTS ${name})
endfunction()

# Objects of the plug-in that test programs replace with their seams
# (tests/seams/): the plug-in and lunsen_static take them, lunsen_testable
# does not.
function(lunsen_direct_objects name)
  add_library(${name} OBJECT ${ARGN})
  target_link_libraries(${name} PUBLIC lunsen_sdk)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY LUNSEN_DIRECT_OBJECTS ${name})
endfunction()

# The floors of cmake/floors.txt, as LUNSEN_FLOOR_<layer>: the folders the
# layer may include from besides its own. Editing the file reconfigures the
# build, so the layers' include paths follow it.
function(lunsen_read_floors)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/floors.txt)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/floors.txt lines REGEX "^[a-z]+:")
  foreach(line ${lines})
    string(REGEX MATCH "^([a-z]+):(.*)$" _ "${line}")
    separate_arguments(below UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(LUNSEN_FLOOR_${CMAKE_MATCH_1} ${below} PARENT_SCOPE)
  endforeach()
endfunction()

# Makes `target` a layer: its include path is a folder of the build tree
# holding links to its own source folder and the folders below it, and
# nothing else, so an #include of a folder above it does not compile. The
# generated version header is added for layers that may read it.
function(lunsen_layer target layer)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${layer})
  set(scope PUBLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${layer} ${LUNSEN_FLOOR_${layer}})
    if(folder STREQUAL "version")
      target_link_libraries(${target} ${scope} lunsen_version)
    else()
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
