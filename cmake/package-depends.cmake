# SPDX-License-Identifier: MIT
# Run by cpack before it builds the Debian package (through the
# CPACK_PROJECT_CONFIG_FILE that package.cmake writes, which sets the three
# KESSOLO_DEB_* names): the package's Depends line, as dpkg-shlibdeps
# works it out from the two programs, with its SDL 1.2 entry replaced by
# KESSOLO_DEB_SDL_DEPENDS (package.cmake says why).

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

find_program(KESSOLO_SHLIBDEPS dpkg-shlibdeps)
if(NOT KESSOLO_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to work out the package's Depends")
endif()
# dpkg-shlibdeps wants a source package's debian/control in its working
# directory; an empty one will do.
file(MAKE_DIRECTORY ${KESSOLO_DEB_WORK_DIR}/debian)
file(WRITE ${KESSOLO_DEB_WORK_DIR}/debian/control "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${KESSOLO_SHLIBDEPS} -O ${KESSOLO_DEB_PROGRAMS}
  WORKING_DIRECTORY ${KESSOLO_DEB_WORK_DIR}
  OUTPUT_VARIABLE shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE shlibdeps_errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT shlibdeps MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps ${KESSOLO_DEB_PROGRAMS} failed (${status}):\n${shlibdeps}\n${shlibdeps_errors}")
endif()
set(depends "${CMAKE_MATCH_1}")

# The entry for libSDL-1.2.so.0: whichever of the two packages the build
# machine holds it in, with or without a version and an alternative.
set(sdl_entry "(^|, )(libsdl1\\.2debian|libsdl1\\.2-compat-shim)( \\([^)]*\\))?( \\| [^,]*)?(, |$)")
if(NOT depends MATCHES "${sdl_entry}")
  message(FATAL_ERROR "dpkg-shlibdeps names no SDL 1.2 package: ${depends}")
endif()
string(REGEX REPLACE "${sdl_entry}" "\\1${KESSOLO_DEB_SDL_DEPENDS}\\5" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
message(STATUS "Depends: ${depends}")
