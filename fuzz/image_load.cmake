# The renderer's image reading lives in lunsen_cli_core (with OpenImageIO),
# built here with the fuzzer's coverage instrumentation like the plug-in.
# Files of the formats whose OpenImageIO reader crashes on damaged input
# (DPX, IFF) are read by the lunsen program in a child process.
if(TARGET lunsen_cli_core)
  target_compile_options(lunsen_cli_core PRIVATE -fsanitize=fuzzer-no-link)
  target_link_libraries(fuzz_${name} PRIVATE lunsen_cli_core)
  # The formats whose reader is not safe in-process are read by a child
  # lunsen program, as the renderer reads them.
  target_compile_definitions(fuzz_${name} PRIVATE LUNSEN_CLI_PATH="$<TARGET_FILE:lunsen_cli>")
  add_dependencies(fuzz_${name} lunsen_cli)
else()
  set_target_properties(fuzz_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
