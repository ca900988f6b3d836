# Run-time options of the sanitizer build (-DZY_SANITIZE=ON): every report is
# fatal with an exit status no tool of ours uses, leaks are reported, and
# UndefinedBehaviorSanitizer prints where. Tests get them, and so do the
# programs they start.
# Leaks inside third-party libraries are suppressed in cmake/lsan-suppressions.txt.
set(ZY_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  "LSAN_OPTIONS=exitcode=86:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86")

# zy_test_starts_qt(<tests...>): the tests (or programs they run) start a Qt
# application. Under the sanitizers their allocations keep whole stacks (slower,
# but Qt's libraries have no frame pointers), so that the suppression of Qt's
# own start-up leak matches only that.
function(zy_test_starts_qt)
  if(NOT ZY_SANITIZE)
    return()
  endif()
  foreach(test ${ARGN})
    if(TEST ${test})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
    endif()
  endforeach()
endfunction()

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
  if(ZY_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZY_SANITIZER_ENVIRONMENT}")
  endif()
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
# A fuzz target and its checked-in corpus, "corpus/<name>/" beside its first
# source file (seeds and every input that ever crashed, hung or leaked).
# Ordinary builds replay the corpus as the test <name>_corpus through a small
# driver (cmake/FuzzReplay.cpp), so every CI run repeats every finding.
# Configured with CC=clang CXX=clang++ -DZY_BUILD_FUZZERS=ON, the libFuzzer
# target <name> is built instead (scripts/fuzz.sh runs it).
function(zy_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  list(GET ARG_SOURCES 0 first)
  get_filename_component(home ${first} DIRECTORY)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${home}/corpus/${name})
  if(ZY_BUILD_FUZZERS)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/testing)
    target_compile_definitions(${name} PRIVATE ZY_PLUGCFG_DIR="${ZY_PLUGCFG_DIR}")
  elseif(ZY_BUILD_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/cmake/testing)
    target_compile_definitions(${name}_replay PRIVATE ZY_PLUGCFG_DIR="${ZY_PLUGCFG_DIR}")
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${corpus})
    if(ZY_SANITIZE)
      set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${ZY_SANITIZER_ENVIRONMENT}")
    endif()
  endif()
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
