# halvor_add_fuzz(NAME <name> SOURCES <files...> LIBS <targets...> SEEDS <folder>)
# A libFuzzer target for code that reads outside input. Fuzzing needs clang, so the default
# build does not compile the targets itself: its ctest test fuzz_build configures a second
# tree with clang and sanitizers (build/fuzz-tree, HALVOR_FUZZ_BUILD=ON) and builds every
# target there once; each target's test fuzz_<name> then runs it for HALVOR_FUZZ_SECONDS on a
# copy of its seed folder and fails on any finding. Without clang both are skipped.
set(HALVOR_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
set(HALVOR_FUZZ_TREE ${CMAKE_BINARY_DIR}/fuzz-tree)

if(HALVOR_FUZZ_BUILD)
  add_custom_target(fuzzers)
else()
  add_test(NAME fuzz_build
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-fuzzers.sh ${CMAKE_SOURCE_DIR} ${HALVOR_FUZZ_TREE})
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzzers SKIP_RETURN_CODE 77 TIMEOUT 1800
    ENVIRONMENT "CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

function(halvor_add_fuzz)
  cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;LIBS" ${ARGN})
  if(HALVOR_FUZZ_BUILD)
    add_executable(fuzz_${F_NAME} ${F_SOURCES})
    target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzzers fuzz_${F_NAME})
  else()
    add_test(NAME fuzz_${F_NAME}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh ${HALVOR_FUZZ_TREE}/fuzz/fuzz_${F_NAME}
              ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS} ${HALVOR_FUZZ_SECONDS})
    set_tests_properties(fuzz_${F_NAME} PROPERTIES FIXTURES_REQUIRED fuzzers SKIP_RETURN_CODE 77
      TIMEOUT 300)
  endif()
endfunction()
