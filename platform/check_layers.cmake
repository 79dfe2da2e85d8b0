# Fails when a source under platform/ includes a header of the application (apps/): platform
# sits below the application, so every include there points down.
# Run as: cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/platform/*.cpp" "${SOURCE_DIR}/platform/*.h")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]apps/")
  foreach(line IN LISTS includes)
    string(APPEND found "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "platform/ includes the application:${found}")
endif()
