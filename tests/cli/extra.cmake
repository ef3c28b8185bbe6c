# The CLI tests run the built `lunsen` program and compare what it writes
# with renders made here through the simulated host; they also call the
# renderer's pure pieces (lunsen_cli_core) directly.
if(TARGET lunsen_cli)
  target_link_libraries(${target} PRIVATE lunsen_cli_core)
  target_compile_definitions(${target} PRIVATE LUNSEN_CLI_PATH="$<TARGET_FILE:lunsen_cli>")
  add_dependencies(${target} lunsen_cli)
endif()

# A library whose constructor starts a thread before main, with no signal
# blocked, as OpenBLAS does when OpenImageIO's OpenCV loads it: the
# interrupt tests run the renderer with it preloaded.
if(TARGET lunsen_cli AND NOT TARGET early_thread_preload)
  add_library(early_thread_preload MODULE ${CMAKE_CURRENT_LIST_DIR}/preload/early_thread.cpp)
  set_target_properties(early_thread_preload PROPERTIES PREFIX "")
  target_link_libraries(early_thread_preload PRIVATE Threads::Threads)
endif()
if(TARGET early_thread_preload)
  target_compile_definitions(${target} PRIVATE LUNSEN_EARLY_THREAD_PRELOAD="$<TARGET_FILE:early_thread_preload>")
  add_dependencies(${target} early_thread_preload)
endif()
