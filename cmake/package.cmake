# SPDX-License-Identifier: MIT
# A Debian package of what `cmake --install` installs, built by CPack's DEB
# generator: `cpack -G DEB` in a configured build directory (`make deb`
# does it in build-deb/, a Release build without tests and benchmarks).
# The package holds exactly the files of install.cmake, under /usr, with
# the binaries stripped, and with them what Debian asks of every package in
# /usr/share/doc/kessolo: the copyright file (machine-readable) and the
# changelog, which for a native package like this one is changelog.gz
# (both installed by install.cmake). Its Depends line is worked out from
# the programs by dpkg-shlibdeps (package dpkg-dev), which names the package
# of every shared library they link, at the version the build saw; one
# entry is then turned round (package-depends.cmake).
# Included from the top-level CMakeLists.txt after install.cmake.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kessolo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kessolo developers")
set(CPACK_PACKAGE_CONTACT "Kessolo developers <kessolo@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The first line is the package's synopsis, the rest its long description;
# CPack indents each line and writes " ." for the empty one.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "tea timer that turns its window red when the tea is ready")
set(CPACK_PACKAGE_DESCRIPTION
  "Kessolo opens one small window with nineteen steeping times, from half
a minute to nine and a half minutes. The window caption counts the elapsed
and the total seconds; when the time is up the window turns red, the
caption says that the tea is ready, and the timer closes three seconds
later.

The texts are German; a language file translates them (English and Dutch
examples are in /usr/share/doc/kessolo/examples). kessolo-plain is the
same timer without language file and info panel. Both programs use SDL
1.2.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The SDL 1.2 library. For libSDL-1.2.so.0 dpkg-shlibdeps writes
# "libsdl1.2debian (>= 1.2.15)", and apt meets that with the classic SDL
# 1.2.15 library: a real package of that name wins over sdl12-compat's shim,
# which only provides the name. The classic library cannot scale the window
# (SDL12COMPAT_WINDOW_SCALING, GDK_SCALE) and has no Wayland driver, so the
# package asks for sdl12-compat first, at the version the tests run on, and
# takes the classic library as the alternative: a fresh install brings
# sdl12-compat, and a system that already has the classic library (the two
# conflict) keeps it, with which the programs run as well. CPack appends
# what dpkg-shlibdeps writes to any Depends given here and cannot change an
# entry, so dpkg-shlibdeps is run by package-depends.cmake when cpack
# starts (CPACK_PROJECT_CONFIG_FILE), on the two programs of this build,
# and its line is used with that one entry replaced.
set(KESSOLO_DEB_SDL_DEPENDS "libsdl1.2-compat-shim (>= 1.2.60) | libsdl1.2debian (>= 1.2.15)")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake CONTENT
"set(KESSOLO_DEB_PROGRAMS \"$<TARGET_FILE:kessolo>;$<TARGET_FILE:kessolo-plain>\")
set(KESSOLO_DEB_WORK_DIR \"${CMAKE_BINARY_DIR}/shlibdeps\")
set(KESSOLO_DEB_SDL_DEPENDS \"${KESSOLO_DEB_SDL_DEPENDS}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/package-depends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
# Under a Wayland compositor SDL2 makes the window through EGL, loading
# libGL.so.1 and libEGL.so.1 at run time, and its package depends on
# neither: without them sdl12-compat's Wayland window fails ("EGL not
# initialized"). A Wayland desktop has them already; apt brings them with
# the package otherwise, and --no-install-recommends leaves them out where
# only X11 is used.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl1, libgl1")
# Control files (md5sums) with the modes Debian's tools expect, whatever
# the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
