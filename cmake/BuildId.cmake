# BUILD_ID: "<7-digit rev> (<12-digit rev>, built <ISO 8601 time>+00:00)".
# The revision comes from git at configure time; outside a checkout it is all zeros.
# The build time honours SOURCE_DATE_EPOCH so that builds can be reproduced.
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
set(ORLIX_BUILD_ID "${ORLIX_REV_SHORT} (${ORLIX_REV_LONG}, built ${ORLIX_BUILD_TIME})")
message(STATUS "orlix BUILD_ID: ${ORLIX_BUILD_ID}")
