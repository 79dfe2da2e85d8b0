# Fails when a source of the client or its tools reads JSON text other than through
# vennic/common/jsontext (ParseJsonText, ReadJsonValue). Outside text must meet one reader:
# Qt's parser leaks on repeated keys and jsoncpp throws on deep nesting, and only the helper
# guards both. Tests, fuzz targets, test support, benchmarks and the build-time tools, which
# read only what the build or the test itself wrote, may read as they like.
# Run as: cmake -DSOURCE_DIR=<tree> -P check_json_readers.cmake
set(helper "vennic/common/jsontext.cpp")
set(readers "Json::Reader" "newCharReader" "parseFromStream" "QJsonDocument::fromJson" "fromBinaryData"
            "QJsonDocument::fromRawData")
set(exempt "_test[._]|_fuzz[._]|^testsupport/|^bench/|^resources/tools/|^apps/ebank/ebank_ui/app/engine_start_probe\\.cpp$")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/apps/*.cpp" "${SOURCE_DIR}/apps/*.h"
     "${SOURCE_DIR}/vennic/*.cpp" "${SOURCE_DIR}/vennic/*.h"
     "${SOURCE_DIR}/platform/*.cpp" "${SOURCE_DIR}/platform/*.h"
     "${SOURCE_DIR}/resources/*.cpp" "${SOURCE_DIR}/resources/*.h")
set(found "")
foreach(source IN LISTS sources)
  if(source STREQUAL helper OR source MATCHES "${exempt}")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${source}" text)
  foreach(reader IN LISTS readers)
    string(FIND "${text}" "${reader}" at)
    if(NOT at EQUAL -1)
      string(APPEND found "\n  ${source}: ${reader}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "JSON read outside vennic/common/jsontext (use ParseJsonText or ReadJsonValue):${found}")
endif()
