# zy_add_gtest(<name> SOURCES <files...> LIBS <targets...> [WORKING_DIRECTORY <dir>])
# Builds one GoogleTest executable and registers it with CTest.
function(zy_add_gtest name)
  if(NOT ZY_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZY_PLUGCFG_DIR="${ZY_PLUGCFG_DIR}"
    ZY_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
endfunction()

# zy_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(zy_add_benchmark name)
  if(NOT ZY_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# zy_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# libFuzzer targets; configure with CC=clang CXX=clang++ -DZY_BUILD_FUZZERS=ON.
function(zy_add_fuzzer name)
  if(NOT ZY_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# zy_add_plugin(<name> SOURCES <files...> LIBS <targets...>)
# A plug-in library as the host loads it: a module named <name>.so in the plug-in
# folder (ZY_PLUGIN_DIR). Every plug-in is recorded in the global property
# ZY_PLUGINS so that tools and tests that load the folder can depend on them all.
function(zy_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZY_PLUGIN_DIR})
  # Undefined symbols are errors at link time, not at load time in the host.
  # Under the fuzzers the sanitizer runtimes come from the executable that loads
  # the plug-in, so they are left undefined there.
  if(NOT ZY_BUILD_FUZZERS)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZY_PLUGINS ${name})
endfunction()
