# Before the demo's run: generates a board that keeps this machine's one
# thread at work for about two seconds with /NOEXT. A board of the demo's
# shape (4,000 areas, so that the area being scanned moves on all the while)
# is timed with 250 entries an area (headless, after a run that warms the
# cache), then made again with the entries that two seconds take at that
# pace. At most 2,000 entries an area (about 330 MB, removed after the run),
# so that a very fast machine sees a shorter demo rather than a larger board.
#   cmake -DMKBOARD=... -DQUELLBRAND=... -DDIR=... -P size_board.cmake
set(board ${DIR}/board)

function(make_board names)
  file(REMOVE_RECURSE ${board})
  execute_process(COMMAND ${MKBOARD} --generate areas=4000,names=${names},dupes=0.05,seed=2 ${board}
    OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The quicker of two timed runs after a first one, in microseconds.
function(time_board result)
  set(best 0)
  foreach(run 1 2 3)
    string(TIMESTAMP start "%s%f")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env RA=${board} QUELLBRAND_THREADS=1
      ${QUELLBRAND} --no-screen --list=${DIR}/probe.lst /NOEXT WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
    string(TIMESTAMP end "%s%f")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the timed run ended with status ${status}")
    endif()
    math(EXPR took "${end} - ${start}")
    if(run GREATER 1 AND (best EQUAL 0 OR took LESS best))
      set(best ${took})
    endif()
  endforeach()
  file(REMOVE ${DIR}/probe.lst)
  if(best LESS 1)
    set(best 1)
  endif()
  set(${result} ${best} PARENT_SCOPE)
endfunction()

set(probe_names 250)
make_board(${probe_names})
time_board(took)
math(EXPR names "${probe_names} * 2000000 / ${took}")
if(names GREATER 2000)
  set(names 2000)
elseif(names LESS 5)
  set(names 5)
endif()
if(NOT names EQUAL probe_names)
  make_board(${names})
endif()
math(EXPR took_ms "${took} / 1000")
message(STATUS "Demo board: 4000 areas of about ${names} entries, sized for about two seconds on one thread "
  "(with ${probe_names} entries an area it took ${took_ms} ms)")
