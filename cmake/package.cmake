# SPDX-License-Identifier: MIT
# A Debian package of what `cmake --install` installs, built by CPack's DEB
# generator: `cpack -G DEB` in a configured build directory (`make deb`
# does it in build-deb/, a Release build without tests and benchmarks).
# The package holds exactly the files of install.cmake, under /usr, with
# the binaries stripped, and with them what Debian asks of every package in
# /usr/share/doc/kessolo: the copyright file (machine-readable) and the
# changelog, which for a native package like this one is changelog.gz
# (both installed by install.cmake). Its Depends line is not written here:
# CPack runs dpkg-shlibdeps (package dpkg-dev) on the binaries, which names
# the package of every shared library they link, at the version the build
# saw.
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Control files (md5sums) with the modes Debian's tools expect, whatever
# the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
