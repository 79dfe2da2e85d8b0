# halvor_ini_value(<file> <key> <out-var>): the value of "key=value" in an INI file as Qt's
# QSettings writes it; a value in double quotes loses the quotes and its \" and \\ escapes.
# <out-var> is left unset when the file or the key is missing.
function(halvor_ini_value file key out)
  unset(${out} PARENT_SCOPE)
  if(NOT EXISTS "${file}")
    return()
  endif()
  # Read whole rather than by lines, so that a ";" in a value does not split it as a list.
  file(READ "${file}" text)
  if(NOT text MATCHES "(^|\n)[ \t]*${key}[ \t]*=([^\n]*)")
    return()
  endif()
  string(STRIP "${CMAKE_MATCH_2}" value)
  if(value MATCHES "^\"(.*)\"$")
    set(value "${CMAKE_MATCH_1}")
    string(REPLACE "\\\\" "\\" value "${value}")
    string(REPLACE "\\\"" "\"" value "${value}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
