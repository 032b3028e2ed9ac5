# Makes the build refuse an include that points up: before a subsystem's
# library is compiled, every file of its folder is checked for includes of
# folders other than its own and those it links. The check runs again whenever
# one of those files changes.
function(quellbrand_check_layer name links)
  file(GLOB files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layer-checked)
  string(REPLACE ";" "," allowed "${name};${links}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DALLOWED=${allowed}
            -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}/${name} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of src/${name}"
    VERBATIM)
  add_custom_target(quellbrand_${name}_layer DEPENDS ${stamp})
  add_dependencies(quellbrand_${name} quellbrand_${name}_layer)
endfunction()
