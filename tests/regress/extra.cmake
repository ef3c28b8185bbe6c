# The damaged-file inputs are read through the renderer's image loading.
if(TARGET lunsen_cli_core)
  target_link_libraries(${target} PRIVATE lunsen_cli_core)
else()
  target_compile_definitions(${target} PRIVATE LUNSEN_NO_CLI=1)
endif()
