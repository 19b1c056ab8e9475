# What `cmake --install` puts where, in the usual layout of a Linux desktop
# program: the two programs, their manual pages, a desktop entry with its
# icon in the hicolor theme, the AppStream metainfo that software centres
# read, and the example language files. Included from the top-level
# CMakeLists.txt once the targets kessolo and kessolo-plain exist.

include(GNUInstallDirs)

install(TARGETS kessolo kessolo-plain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES
  ${PROJECT_SOURCE_DIR}/man/kessolo.1
  ${PROJECT_SOURCE_DIR}/man/kessolo-plain.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
