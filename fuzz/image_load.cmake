# The renderer's image reading lives in lunsen_cli_core (with OpenImageIO),
# built here with the fuzzer's coverage instrumentation like the plug-in.
if(TARGET lunsen_cli_core)
  target_compile_options(lunsen_cli_core PRIVATE -fsanitize=fuzzer-no-link)
  target_link_libraries(fuzz_${name} PRIVATE lunsen_cli_core)
else()
  set_target_properties(fuzz_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
