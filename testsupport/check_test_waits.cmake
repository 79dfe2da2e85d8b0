# Fails when a test uses QTest's checking macros (QVERIFY, QCOMPARE, QTRY_*). Under GoogleTest
# their failure only returns from the test, which then counts as passed with every later check
# skipped; a test waits with testsupport::waitUntil inside ASSERT_TRUE instead.
# Run as: cmake -DSOURCE_DIR=<tree> -P check_test_waits.cmake
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/apps/*.cpp" "${SOURCE_DIR}/apps/*.h" "${SOURCE_DIR}/vennic/*.cpp" "${SOURCE_DIR}/vennic/*.h"
     "${SOURCE_DIR}/platform/*.cpp" "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/testsupport/*.cpp"
     "${SOURCE_DIR}/testsupport/*.h" "${SOURCE_DIR}/resources/*.cpp" "${SOURCE_DIR}/bench/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "(QTRY_[A-Z_]+|QVERIFY|QCOMPARE)[A-Z_0-9]*\\(")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^//")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "QTest checks in a GoogleTest test (use ASSERT_TRUE(testsupport::waitUntil(...))):${found}")
endif()
