# pellanor_add_test(tst_Name SOURCES a.cpp ... LIBS lib ... [LABELS label ...] [ARGS arg ...])
# One Qt Test executable per class or feature, registered in CTest under its own name (run with ARGS, e.g.
# the test functions to run, when given). Labels: unit (no window,
# no network; the default), gui (real windows under the offscreen platform or a virtual display), net (a server
# on 127.0.0.1), slow (tens of seconds); `ctest -L unit` is the quick inner loop.
function(pellanor_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pellanor_testsupport Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE PELLANOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  if(PELLANOR_SANITIZE)
    # The name now: a deferred call reads its variables when it runs.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL pellanor_sanitized_test [[${name}]])")
  endif()
endfunction()

# A test of the sanitizer build, once its folder has set its properties. The sanitizers make every test
# several times slower: its own time limit (a guard against a hang) grows with them; scripts/sanitize raises
# the default limit likewise.
function(pellanor_sanitized_test name)
  get_test_property(${name} TIMEOUT limit)
  if(limit)
    math(EXPR limit "${limit} * 3")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
  endif()
  # The tests that run the web engine. libQt6WebEngineCore frees some of its own objects with a size other
  # than the one they were made with, inside the engine, when a page closes (~QWebEnginePagePrivate);
  # AddressSanitizer cannot suppress that check by library, so it is off for these tests only.
  get_test_property(${name} ENVIRONMENT env)
  get_target_property(libs ${name} LINK_LIBRARIES)
  if("${env}" MATCHES "QTWEBENGINE" OR "pellanor_web" IN_LIST libs OR "pellanor_web_engine" IN_LIST libs)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
endfunction()

# pellanor_label_tests(LABELS label ... TESTS name ...): gives tests their labels in place of the default.
function(pellanor_label_tests)
  cmake_parse_arguments(L "" "" "LABELS;TESTS" ${ARGN})
  set_tests_properties(${L_TESTS} PROPERTIES LABELS "${L_LABELS}")
endfunction()
