# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, in the usual layout of a Linux desktop
# program: the two programs, their manual pages, a desktop entry with its
# icon in the hicolor theme, the AppStream metainfo that software centres
# read, the example language files, and the documentation directory with
# the licence (as a machine-readable copyright file), the changelog and the
# README with its screenshots. Included from the top-level
# CMakeLists.txt once the targets kessolo and kessolo-plain exist;
# package.cmake makes a Debian package of the same files.

include(GNUInstallDirs)

# Directories made by the install get these modes whatever the umask, so
# that an install and the package built from it (package.cmake) agree.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

install(TARGETS kessolo kessolo-plain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and CPack's package) also
# drops the sections strip leaves that nothing reads at run time: .comment
# (the compiler's version strings) and .note (not the .note.* sections such
# as the build ID).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program kessolo kessolo-plain)
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"\${path}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"${CMAKE_STRIP} could not remove .comment and .note from \${path}\")
      endif()
    endforeach()
  endif()
")

# Manual pages are installed compressed, as Debian's policy asks and man
# reads them; gzip -n leaves out the name and time, so the same page gives
# the same bytes in every build. They are compressed when CMake configures
# (again whenever a page changes), so that an install finds them whichever
# targets were built.
set(kessolo_man_pages "")
foreach(page kessolo.1 kessolo-plain.1)
  set(src ${PROJECT_SOURCE_DIR}/man/${page})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
  execute_process(COMMAND gzip -9n -c ${src} OUTPUT_FILE ${out} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${src} (${status})")
  endif()
  list(APPEND kessolo_man_pages ${out})
endforeach()
install(FILES ${kessolo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/data/kessolo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${PROJECT_SOURCE_DIR}/data/org.example.kessolo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# data/icons/hicolor mirrors the theme's layout: scalable/apps/kessolo.svg
# and <n>x<n>/apps/kessolo.png, rendered from it by scripts/make-icons.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  FILES_MATCHING PATTERN "kessolo.svg" PATTERN "kessolo.png")

# Copied by users to rur1.txt in the directory they start kessolo from:
# examples, which the program never reads from here, so they go with the
# documentation.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lang/
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.txt")

# share/doc/kessolo: what Debian's policy asks of every package, and useful
# in any install. The copyright file is written in Debian's machine-readable
# format from LICENSE, whose wording the licence paragraph repeats (Debian
# names the MIT licence's text "Expat"). The changelog (data/changelog, in
# Debian's format; the package is native, so it is changelog.gz) and the
# README are compressed as the manual pages are.
set(licence_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_file})
file(READ ${licence_file} licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)")
  message(FATAL_ERROR "${licence_file} has no line 'Copyright (c) ...'")
endif()
set(KESSOLO_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" at)
if(at LESS 0)
  message(FATAL_ERROR "${licence_file} has no licence text 'Permission is hereby granted ...'")
endif()
string(SUBSTRING "${licence}" ${at} -1 text)
string(STRIP "${text}" text)
# Continuation lines start with a space; an empty one is " .".
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(KESSOLO_LICENCE_TEXT " ${text}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kessolo
Upstream-Contact: Kessolo developers <kessolo@example.org>

Files: *
Copyright: @KESSOLO_COPYRIGHT@
License: Expat
Comment: The licence SPDX calls MIT, worded as in the file LICENSE of the source.

License: Expat
@KESSOLO_LICENCE_TEXT@
")

set(kessolo_docs ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright)
foreach(doc "data/changelog:changelog.gz" "README.md:README.md.gz")
  string(REPLACE ":" ";" doc "${doc}")
  list(GET doc 0 name)
  list(GET doc 1 packed)
  set(src ${PROJECT_SOURCE_DIR}/${name})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/doc/${packed})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  execute_process(COMMAND gzip -9n -c ${src} OUTPUT_FILE ${out} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${src} (${status})")
  endif()
  list(APPEND kessolo_docs ${out})
endforeach()
install(FILES ${kessolo_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The screenshots the README shows, at the same place beside it as in the
# source tree, so that its links hold in the installed copy too.
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png ${PROJECT_SOURCE_DIR}/docs/screenshot-info.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
