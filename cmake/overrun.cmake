# overrun_module(NAME SOURCES... [LIBS ...] [BACKENDS ...]) builds one engine or game module as
# a static library. BACKENDS (Bullet, SDL, GL, OpenAL, SQLite, curl, FreeType, HarfBuzz...) are
# linked PRIVATE: their include folders reach only the module's own sources, so code above the
# engine that includes a backend header does not compile.
function(overrun_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;BACKENDS;SYSTEM_INCLUDES" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
  if(M_BACKENDS)
    target_link_libraries(${name} PRIVATE ${M_BACKENDS})
  endif()
  if(M_SYSTEM_INCLUDES)
    target_include_directories(${name} SYSTEM PRIVATE ${M_SYSTEM_INCLUDES})
  endif()
  set_property(GLOBAL APPEND PROPERTY OVERRUN_MODULES ${name})
endfunction()

# overrun_test(NAME SOURCES... LIBS ...) builds one GoogleTest binary and registers it with CTest.
function(overrun_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;SYSTEM_INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(T_SYSTEM_INCLUDES)
    target_include_directories(${name} SYSTEM PRIVATE ${T_SYSTEM_INCLUDES})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
