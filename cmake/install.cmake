# What `cmake --install` puts where, in the usual layout of a Linux desktop
# program: the two programs, their manual pages, a desktop entry with its
# icon in the hicolor theme, the AppStream metainfo that software centres
# read, and the example language files. Included from the top-level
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

# Copied by users to rur1.txt in the directory they start kessolo from.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lang/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kessolo/lang
  FILES_MATCHING PATTERN "*.txt")
