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
