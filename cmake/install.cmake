# Install rules and the Debian package (cpack -G DEB in the build directory).
include(GNUInstallDirs)

install(TARGETS quellbrand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quellbrand-mkboard)
  install(TARGETS quellbrand-mkboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Man pages go out compressed, as Debian policy asks; -n keeps the archive
# free of the build's time stamp so that the package is reproducible.
set(QUELLBRAND_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/quellbrand.1)
find_program(QUELLBRAND_GZIP gzip)
if(QUELLBRAND_GZIP)
  set(man_gz ${PROJECT_BINARY_DIR}/quellbrand.1.gz)
  add_custom_command(OUTPUT ${man_gz}
    COMMAND ${QUELLBRAND_GZIP} -9 -n -c ${QUELLBRAND_MAN_PAGE} > ${man_gz}
    DEPENDS ${QUELLBRAND_MAN_PAGE}
    COMMENT "Compressing the man page")
  add_custom_target(quellbrand_man_page ALL DEPENDS ${man_gz})
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${QUELLBRAND_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME quellbrand-mkboard.md)
endif()
# The manual shows the status screen from docs/screen.png; keep the link working.
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/screen.png)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/screen.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quellbrand")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quellbrand developers")
set(CPACK_PACKAGE_CONTACT "Quellbrand developers <quellbrand@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "list the files of an RA bulletin board found in more than one file area")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary on the Description line and indents this text below it.
set(CPACK_PACKAGE_DESCRIPTION "Quellbrand reads the file-area definitions and the per-area file indexes of
an RA 2.xx bulletin-board installation, finds every file name that stands in
more than one file area, shows its progress on an 80x25 colour status screen
and writes the duplicates, with the numbers of their areas, to VESTORN.LST.
It opens the board's files read-only and without locks, so it can run beside
a live board, and it runs headless from cron.

The package also holds quellbrand-mkboard, which writes small RA
installations from a text description for trying the program out.")

find_program(QUELLBRAND_DPKG dpkg)
if(QUELLBRAND_DPKG)
  execute_process(COMMAND ${QUELLBRAND_DPKG} --print-architecture
    OUTPUT_VARIABLE QUELLBRAND_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUELLBRAND_DEB_ARCH})
endif()

find_program(QUELLBRAND_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUELLBRAND_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
