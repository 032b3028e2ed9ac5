// bench_board: writes the boards the benchmarks run on. The board generator
// gives each area one of three README-like names, so each of them stands in
// only about a third of the areas; real boards carry a few such names in
// nearly every area, which makes their lines long and their matches grow with
// the square of the areas. This tops the generated board up: each of the
// three names goes into a share `common` of the areas in use, at a random
// place in the index.
//
//   bench_board areas=N,names=M,dupes=F,seed=S,common=C DIRECTORY
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ra_board.h"

namespace {

struct Options {
  qb::board::GeneratorOptions generator;
  double common = 0.95;
};

Options ParseOptions(const std::string& text) {
  Options options;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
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
    } else {
      throw std::runtime_error("unknown option \"" + key + "\"");
    }
  }
  return options;
}

void AddCommonNames(qb::board::BoardSpec& spec, double share, std::uint64_t seed) {
  static constexpr const char* kCommon[] = {"README.TXT", "FILE_ID.DIZ", "READ.ME"};
  std::mt19937_64 random(seed ^ 0x5eedc0de);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (qb::board::AreaSpec& area : spec.areas) {
    if (area.name.empty()) continue;
    for (const char* name : kCommon) {
      if (unit(random) >= share) continue;
      if (std::find(area.files.begin(), area.files.end(), name) != area.files.end()) continue;
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, area.files.size())(random);
      area.files.insert(area.files.begin() + static_cast<std::ptrdiff_t>(at), name);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bench_board areas=N,names=M,dupes=F,seed=S,common=C DIRECTORY\n", stderr);
    return 2;
  }
  try {
    const Options options = ParseOptions(argv[1]);
    qb::board::BoardSpec spec = qb::board::GenerateBoard(options.generator);
    AddCommonNames(spec, options.common, options.generator.seed);
    const std::uint64_t bytes = qb::board::WriteBoard(spec, argv[2]);
    std::printf("%llu\n", static_cast<unsigned long long>(bytes));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_board: %s\n", error.what());
    return 1;
  }
  return 0;
}
