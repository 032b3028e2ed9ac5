# Install rules and the Debian package (cpack -G DEB in the build directory);
# on Windows the zip a sysop unpacks (cpack -G ZIP).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
  return()
endif()

include(GNUInstallDirs)

# Installed programs are stripped, as with `cmake --install --strip`: the
# RelWithDebInfo build keeps its symbols in the build tree only.
option(QUELLBRAND_INSTALL_STRIP "Strip the installed programs" ON)
if(QUELLBRAND_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS quellbrand RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quellbrand-mkboard)
  install(TARGETS quellbrand-mkboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The compiler's version notes (.comment) go too, as Debian's own builds drop them.
if(QUELLBRAND_INSTALL_STRIP AND CMAKE_OBJCOPY)
  install(CODE "
    foreach(program quellbrand quellbrand-mkboard)
      set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${installed}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  ")
endif()
# The DOS program, for the sysop to copy to the board's own drive; there
# wherever dos/ could build it.
install(FILES ${PROJECT_BINARY_DIR}/dos/QBRAND.COM DESTINATION ${CMAKE_INSTALL_DATADIR}/quellbrand OPTIONAL)

# The man pages name the manual's directory as /usr/share/doc/quellbrand, the
# Debian package's; an install elsewhere gets the directory of its own prefix,
# filled in when the install runs (cpack installs with the prefix /usr). They
# go out compressed, as Debian policy asks; -n keeps the archive free of a
# time stamp so that the package is reproducible.
find_program(QUELLBRAND_GZIP gzip)
set(compress_page "")
if(QUELLBRAND_GZIP)
  set(compress_page "
    execute_process(COMMAND \"${QUELLBRAND_GZIP}\" -9 -n -f \"\${page_file}\" COMMAND_ERROR_IS_FATAL ANY)
    set(page_file \"\${page_file}.gz\")")
endif()
install(CODE "
  foreach(page quellbrand quellbrand-mkboard)
    file(READ \"${PROJECT_SOURCE_DIR}/docs/\${page}.1\" text)
    string(REPLACE \"/usr/share/doc/quellbrand\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\"
      text \"\${text}\")
    set(page_file \"${PROJECT_BINARY_DIR}/man/\${page}.1\")
    file(WRITE \"\${page_file}\" \"\${text}\")${compress_page}
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" TYPE FILE
      FILES \"\${page_file}\")
  endforeach()
")

# The manual and every file it links to, where its links expect them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/tools)
install(FILES ${PROJECT_SOURCE_DIR}/docs/screen.png ${PROJECT_SOURCE_DIR}/docs/screen-dos.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/demo/board.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo)
# The licence in Debian's machine-readable form, where Debian looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The release notes, where Debian looks for a native package's changelog:
# changelog.gz in the documentation directory, compressed as the man pages are.
set(changelog_file "${PROJECT_BINARY_DIR}/packaging/changelog")
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${changelog_file} COPYONLY)
if(QUELLBRAND_GZIP)
  install(CODE "execute_process(COMMAND \"${QUELLBRAND_GZIP}\" -9 -n -k -f \"${changelog_file}\"
    COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${changelog_file}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${changelog_file} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Bash completion, one file for both programs, under each program's name.
foreach(program quellbrand quellbrand-mkboard)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/quellbrand.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

# Lintian's overrides, where Debian looks for them: for a Debian prefix only
# (the package's), not for an install into /usr/local.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" TYPE FILE
      FILES \"${PROJECT_SOURCE_DIR}/packaging/quellbrand.lintian-overrides\" RENAME quellbrand)
  endif()
")

# The nightly run's examples; the wrapper keeps its execute bit.
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/crontab ${PROJECT_SOURCE_DIR}/docs/examples/quellbrand-nightly.service
  ${PROJECT_SOURCE_DIR}/docs/examples/quellbrand-nightly.timer DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/docs/examples/quellbrand-nightly DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quellbrand")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quellbrand developers")
# The package's maintainer; a distributor sets their own.
set(CPACK_PACKAGE_CONTACT "Quellbrand developers <quellbrand@example.org>"
  CACHE STRING "The maintainer of the Debian package, as 'Name <address>'")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "list the files of an RA bulletin board found in more than one file area")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The completion is loaded by bash-completion.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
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
