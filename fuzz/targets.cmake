# The fuzz targets whose harness is there; shared by the libFuzzer build
# (fuzz/CMakeLists.txt) and the corpus replay of the test builds
# (fuzz/corpus_replay.cmake).
set(QUELLBRAND_FUZZ_TARGETS)
foreach(name run options keys render)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
    list(APPEND QUELLBRAND_FUZZ_TARGETS ${name})
  endif()
endforeach()
