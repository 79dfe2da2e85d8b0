# Build step: packs every file under SOURCE_DIR into the password-protected (ZipCrypto) archive
# OUTPUT, entries named by their path below SOURCE_DIR, with the password of KEY in the
# settings file INI. Run as: cmake -DINI=... -DKEY=... -DSOURCE_DIR=... -DOUTPUT=... -DZIP=...
# -P pack_archive.cmake. The password is read here, at build time, so it stands neither in the
# generated build files nor in the build output.
include(${CMAKE_CURRENT_LIST_DIR}/ini_value.cmake)

halvor_ini_value("${INI}" "${KEY}" password)
if(NOT DEFINED password OR password STREQUAL "")
  message(FATAL_ERROR "${INI} sets no ${KEY}; cannot pack ${OUTPUT}")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT entries)
if(NOT entries)
  message(FATAL_ERROR "nothing to pack under ${SOURCE_DIR}")
endif()

# zip adds to an existing archive, so build a fresh one beside the target and move it over.
set(partial "${OUTPUT}.partial")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${ZIP}" -q -X -D -P "${password}" "${partial}" ${entries}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "zip failed (${result}) packing ${OUTPUT}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
