# The package tests' older version: included right after project() through
# CMAKE_PROJECT_VORNConfig_INCLUDE by make_test_packages.sh, which builds the
# same sources a second time with the project's version lowered to
# VORN_OLDER_VERSION ("3.03"), so that its programs carry that version in
# their version resources and manifests, as a released older version does.
if(NOT VORN_OLDER_VERSION MATCHES "^([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VORN_OLDER_VERSION must be MAJOR.MINOR, not \"${VORN_OLDER_VERSION}\"")
endif()
foreach(prefix PROJECT CMAKE_PROJECT ${PROJECT_NAME})
  set(${prefix}_VERSION ${VORN_OLDER_VERSION})
  set(${prefix}_VERSION_MAJOR ${CMAKE_MATCH_1})
  set(${prefix}_VERSION_MINOR ${CMAKE_MATCH_2})
endforeach()
