# After the demo's run: where the list is and its first lines, kept short so
# that the status screen above stays in view on a terminal of some height.
file(STRINGS ${LIST} lines LIMIT_COUNT 10)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "The list is ${LIST}; its first lines:")
foreach(line IN LISTS lines)
  string(REPLACE "\r" "" line "${line}")
  # A long line would wrap and scroll the screen away.
  string(LENGTH "${line}" length)
  if(length GREATER 74)
    string(SUBSTRING "${line}" 0 71 line)
    string(APPEND line " ...")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "  ${line}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "  ...")
