# Makes the build refuse an include that points up: before a subsystem's
# library is compiled, every file of its folder is checked for includes of
# folders other than its own and those it links, and for system headers
# (<x.h>) outside the OS seam (`os_seam` true: platform) and the -unix and
# -win32 files (the terminal's backends). The check runs again whenever one of
# those files changes.
#
# The layers, each above those it links (src/CMakeLists.txt):
#   run > walk > board > screen, dupelist, radata
#   screen > terminal > platform, text
#   dupelist, radata > platform, text
#   text > platform
function(quellbrand_check_layer name links os_seam)
  file(GLOB files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layer-checked)
  set(allowed ${name} ${links})
  list(JOIN allowed "," allowed)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DALLOWED=${allowed} -DOS_SEAM=${os_seam}
            -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}/${name} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of src/${name}"
    VERBATIM)
  add_custom_target(quellbrand_${name}_layer DEPENDS ${stamp})
  add_dependencies(quellbrand_${name} quellbrand_${name}_layer)
endfunction()
