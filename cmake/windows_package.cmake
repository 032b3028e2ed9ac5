# The Windows package: a zip holding quellbrand.exe and the board-description
# tool quellbrand-mkboard.exe with the manual, the files it links to and the
# licence, in one folder to unpack where the sysop keeps the board's tools.
install(TARGETS quellbrand RUNTIME DESTINATION .)
if(TARGET quellbrand-mkboard)
  install(TARGETS quellbrand-mkboard RUNTIME DESTINATION .)
endif()
# The DOS program beside them, for a board that runs under DOS.
install(FILES ${PROJECT_BINARY_DIR}/dos/QBRAND.COM DESTINATION . OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/tools/README.md DESTINATION tools)
install(FILES ${PROJECT_SOURCE_DIR}/docs/screen.png ${PROJECT_SOURCE_DIR}/docs/screen-dos.png DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/demo/board.txt DESTINATION demo)

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "quellbrand")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quellbrand developers")
set(CPACK_PACKAGE_FILE_NAME "quellbrand-${PROJECT_VERSION}-windows-x64")
set(CPACK_STRIP_FILES ON)
include(CPack)
