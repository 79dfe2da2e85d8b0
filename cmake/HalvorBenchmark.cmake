# halvor_add_benchmark(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds one benchmark program (built with everything, so it cannot rot) and makes the
# `bench` target run it. Each benchmark prints its own figure beside its reference.
add_custom_target(bench)
function(halvor_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_custom_target(run_${B_NAME}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/loopback-only.sh $<TARGET_FILE:${B_NAME}> DEPENDS ${B_NAME} USES_TERMINAL
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench run_${B_NAME})
endfunction()
