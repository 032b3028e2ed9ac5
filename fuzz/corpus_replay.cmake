# Every fuzz target replays its corpus under CTest in the normal builds: the
# harness linked with a plain main() instead of libFuzzer.
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
include(${fuzz_dir}/targets.cmake)

foreach(name ${QUELLBRAND_FUZZ_TARGETS})
  add_executable(fuzz_${name}_replay ${fuzz_dir}/fuzz_${name}.cpp ${fuzz_dir}/replay_main.cpp)
  target_include_directories(fuzz_${name}_replay PRIVATE ${fuzz_dir} ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(fuzz_${name}_replay PRIVATE quellbrand_core)
  add_test(NAME fuzz_corpus_${name} COMMAND fuzz_${name}_replay ${fuzz_dir}/corpus/${name})
  set_tests_properties(fuzz_corpus_${name} PROPERTIES TIMEOUT 120)
endforeach()

# The seed generator is built here too, so it keeps compiling.
add_executable(make_run_seeds ${fuzz_dir}/make_run_seeds.cpp)
target_include_directories(make_run_seeds PRIVATE ${fuzz_dir})
target_link_libraries(make_run_seeds PRIVATE quellbrand_board_writer)
