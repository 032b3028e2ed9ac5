// bench_board: writes the boards that bench/run-bench.sh runs on (see
// bench_boards.h for how they differ from the plain generated board).
//
//   bench_board areas=N,names=M,dupes=F,seed=S,common=C[,copies=K][,same=1][,lone=1] DIRECTORY
#include <cstdint>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench_boards.h"
#include "board_plan.h"

namespace {

// Turns a comma-separated KEY=VALUE list into generator options, builds a board plan from them,
// writes it to the given directory and prints the byte count WriteBoard returns. Keys left out
// keep the defaults of BenchBoardOptions, and a repeated key overwrites its earlier value. Bad
// items, unknown keys and numbers the std conversions reject throw, and main turns those
// exceptions into a message and exit status 1.
qb::bench::BenchBoardOptions ParseOptions(const std::string& text) {
  qb::bench::BenchBoardOptions options;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    // Only the first '=' splits, so a later one stays in the value; an empty item, as between two
    // commas, has none and throws.
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected KEY=VALUE, got \"" + item + "\"");
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    if (key == "areas") {
      options.generator.areas = std::stoul(value);
    } else if (key == "names") {
      options.generator.names = std::stoul(value);
    } else if (key == "dupes") {
      options.generator.dupes = std::stod(value);
    } else if (key == "seed") {
      options.generator.seed = std::stoull(value);
    } else if (key == "common") {
      options.common = std::stod(value);
    } else if (key == "copies") {
      options.copies = std::stoul(value);
    } else if (key == "same") {
      // Only the exact text 1 switches this on; "true" gives false without an error.
      options.same = value == "1";
    } else if (key == "lone") {
      options.lone = value == "1";
    } else {
      throw std::runtime_error("unknown option \"" + key + "\"");
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs(
        "usage: bench_board areas=N,names=M,dupes=F,seed=S,common=C[,copies=K][,same=1][,lone=1] DIRECTORY\n",
        stderr);
    return 2;
  }
  try {
    const std::uint64_t bytes =
        qb::board::WriteBoard(qb::bench::MakeBenchBoard(ParseOptions(argv[1])), argv[2]);
    std::printf("%llu\n", static_cast<unsigned long long>(bytes));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_board: %s\n", error.what());
    return 1;
  }
  return 0;
}
