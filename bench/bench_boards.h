// The boards the benchmarks run on: the generated board with three README-like
// names topped up to a share of nearly every area. The generator gives each
// area only one of the three, so each stands in about a third of the areas;
// real boards carry a few such names nearly everywhere, which makes their lines
// long and their pairs grow with the square of the areas.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

#include "ra_board.h"

namespace qb::bench {

struct BenchBoardOptions {
  board::GeneratorOptions generator;
  double common = 0.95;  // share of the areas in use that hold each common name
};

inline board::BoardSpec MakeBenchBoard(const BenchBoardOptions& options) {
  static constexpr const char* kCommon[] = {"README.TXT", "FILE_ID.DIZ", "READ.ME"};
  board::BoardSpec plan = board::GenerateBoard(options.generator);
  std::mt19937_64 random(options.generator.seed ^ 0x5eedc0de);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (board::AreaSpec& area : plan.areas) {
    if (area.name.empty()) continue;
    for (const char* name : kCommon) {
      if (unit(random) >= options.common) continue;
      if (std::find(area.files.begin(), area.files.end(), name) != area.files.end()) continue;
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, area.files.size())(random);
      area.files.insert(area.files.begin() + static_cast<std::ptrdiff_t>(at), name);
    }
  }
  return plan;
}

}  // namespace qb::bench
