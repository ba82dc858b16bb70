# Test helpers shared by every test folder.
#
#   vorn_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [WINE_LOCK])
#
# Builds a GoogleTest executable and registers it with CTest. On the Windows
# builds CTest runs it under wine64 (the toolchain's CROSSCOMPILING_EMULATOR);
# the environment (WINEPREFIX, DISPLAY, a running wineserver) comes from
# scripts/test.sh. WINE_LOCK serialises tests that share the Wine prefix's
# registry or Windows directory.

if(VORN_BUILD_TESTS)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

function(vorn_add_test name)
  cmake_parse_arguments(T "WINE_LOCK" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vorn_build_flags GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  else()
    list(APPEND labels native)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
  if(T_WINE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_prefix)
  endif()
endfunction()
