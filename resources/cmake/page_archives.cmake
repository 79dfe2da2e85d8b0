# halvor_add_page_archive(NAME <target> SOURCE <folder> OUTPUT <archive> PASSWORD_KEY <key>)
# Packs the files under <folder> into the password-protected archive <archive> whenever a file
# there or the settings file changes; the password is the value of <key> in halvor.ini.
include(${CMAKE_CURRENT_LIST_DIR}/ini_value.cmake)
find_program(HALVOR_ZIP_EXECUTABLE zip REQUIRED)
set(HALVOR_ARCHIVE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})

function(halvor_add_page_archive)
  cmake_parse_arguments(A "" "NAME;SOURCE;OUTPUT;PASSWORD_KEY" "" ${ARGN})
  set(ini ${CMAKE_CURRENT_SOURCE_DIR}/halvor.ini)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${A_SOURCE})
  halvor_ini_value("${ini}" "${A_PASSWORD_KEY}" password)
  if(NOT DEFINED password OR password STREQUAL "")
    message(WARNING "${ini} sets no ${A_PASSWORD_KEY}: building ${A_OUTPUT} will fail")
  endif()
  unset(password)

  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${source}/*")
  get_filename_component(archive_name "${A_OUTPUT}" NAME)
  add_custom_command(
    OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DINI=${ini} -DKEY=${A_PASSWORD_KEY} -DSOURCE_DIR=${source}
            -DOUTPUT=${A_OUTPUT} -DZIP=${HALVOR_ZIP_EXECUTABLE}
            -P ${HALVOR_ARCHIVE_SCRIPTS}/pack_archive.cmake
    DEPENDS ${files} ${ini} ${HALVOR_ARCHIVE_SCRIPTS}/pack_archive.cmake
            ${HALVOR_ARCHIVE_SCRIPTS}/ini_value.cmake
    COMMENT "Packing ${archive_name}"
    VERBATIM)
  add_custom_target(${A_NAME} ALL DEPENDS ${A_OUTPUT})
endfunction()
