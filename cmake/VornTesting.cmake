# Test helpers shared by every test folder.
#
#   vorn_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [WINE_LOCK]
#                 [SHIPPING_FILTER gtest-filter])
#
# Builds a GoogleTest executable and registers it with CTest. On the Windows
# builds CTest runs it under wine64 (the toolchain's CROSSCOMPILING_EMULATOR);
# the environment (WINEPREFIX, DISPLAY, a running wineserver) comes from
# scripts/test.sh. WINE_LOCK serialises tests that share the Wine prefix's
# registry or Windows directory.
#
# SHIPPING_FILTER registers the cases it selects a second time, as NAME_x86,
# driving the shipping 32-bit VORNConfig.exe (VORN_SHIPPING_PROGRAM, built by
# the windows-x86 preset) instead of the build's own.

if(VORN_BUILD_TESTS)
  # The installed GoogleTest where there is one for the target (Debian's
  # libgtest-dev natively); the Windows builds compile it from Debian's
  # sources, since no mingw build of it is packaged.
  find_package(GTest CONFIG QUIET)
  if(NOT GTest_FOUND)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endif()

function(vorn_add_test name)
  cmake_parse_arguments(T "WINE_LOCK" "SHIPPING_FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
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
  if(T_SHIPPING_FILTER AND VORN_SHIPPING_PROGRAM)
    add_test(NAME ${name}_x86 COMMAND ${name} --gtest_filter=${T_SHIPPING_FILTER})
    set_tests_properties(${name}_x86 PROPERTIES
      LABELS "${labels};x86" TIMEOUT 900 RESOURCE_LOCK wine_prefix
      ENVIRONMENT "VORN_PROGRAM_UNDER_TEST=${VORN_SHIPPING_PROGRAM}")
  endif()
endfunction()
