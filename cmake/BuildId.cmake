# BUILD_ID: "<7-digit rev> (<12-digit rev>, built <ISO 8601 time>+00:00)".
# The revision comes from git at configure time; outside a checkout it is all zeros.
# The build time is taken when the program is built (target orlix-build-id below); both it and
# the date of the manual pages (ORLIX_BUILD_TIME, at configure time) honour SOURCE_DATE_EPOCH
# so that builds can be reproduced.
find_package(Git QUIET)
set(ORLIX_REVISION "0000000000000000000000000000000000000000")
if(GIT_FOUND)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE _rev
    RESULT_VARIABLE _rc
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(_rc EQUAL 0 AND _rev MATCHES "^[0-9a-f]+$")
    set(ORLIX_REVISION "${_rev}")
  endif()
  # Re-run configure when HEAD moves, so the identity follows the checkout.
  if(EXISTS "${CMAKE_SOURCE_DIR}/.git/HEAD")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/.git/HEAD")
    file(READ "${CMAKE_SOURCE_DIR}/.git/HEAD" _head)
    if(_head MATCHES "^ref: ([^\n]+)")
      if(EXISTS "${CMAKE_SOURCE_DIR}/.git/${CMAKE_MATCH_1}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/.git/${CMAKE_MATCH_1}")
      endif()
    endif()
  endif()
endif()
string(SUBSTRING "${ORLIX_REVISION}" 0 7 ORLIX_REV_SHORT)
string(SUBSTRING "${ORLIX_REVISION}" 0 12 ORLIX_REV_LONG)
string(TIMESTAMP ORLIX_BUILD_TIME "%Y-%m-%dT%H:%M:%S+00:00" UTC)
message(STATUS "orlix revision: ${ORLIX_REV_SHORT}")

# The definition of BUILD_ID is written again whenever a source of the program changes, so that
# an incremental build shows its own time; a build with nothing to do does not touch it.
file(GLOB_RECURSE _orlix_program_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/orlix-cli/src/* ${CMAKE_SOURCE_DIR}/orlix-hid/src/*
     ${CMAKE_SOURCE_DIR}/orlix-hid/include/*)
set(_orlix_build_id_cpp ${CMAKE_BINARY_DIR}/generated/build_id.cpp)
add_custom_command(
  OUTPUT ${_orlix_build_id_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUT=${_orlix_build_id_cpp} -DREV_SHORT=${ORLIX_REV_SHORT}
          -DREV_LONG=${ORLIX_REV_LONG} -P ${CMAKE_SOURCE_DIR}/cmake/WriteBuildId.cmake
  DEPENDS ${_orlix_program_sources} ${CMAKE_SOURCE_DIR}/cmake/WriteBuildId.cmake
  VERBATIM)
add_library(orlix-build-id STATIC ${_orlix_build_id_cpp})
target_include_directories(orlix-build-id PRIVATE ${CMAKE_SOURCE_DIR}/orlix-cli/src)
