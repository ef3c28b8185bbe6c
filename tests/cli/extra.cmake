# The CLI tests run the built `lunsen` program and compare what it writes
# with renders made here through the simulated host; they also call the
# renderer's pure pieces (lunsen_cli_core) directly.
if(TARGET lunsen_cli)
  target_link_libraries(${target} PRIVATE lunsen_cli_core)
  target_compile_definitions(${target} PRIVATE LUNSEN_CLI_PATH="$<TARGET_FILE:lunsen_cli>")
  add_dependencies(${target} lunsen_cli)
endif()
