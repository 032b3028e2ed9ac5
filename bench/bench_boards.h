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
#include <string>
#include <vector>

#include "board_plan.h"

namespace qb::bench {

struct BenchBoardOptions {
  board::GeneratorOptions generator;
  double common = 0.95;  // share of the areas in use that hold each common name
  // Boards whose matches grow with the square of their size: every area
  // holding one name `copies` times, or (`same`) the same `names` names.
  std::size_t copies = 0;
  bool same = false;
  // One name an area, its own, so that the walk pairs every two areas and
  // nearly no pairing matches; every 2,000th area past the first 1,000 takes
  // the name of the area 1,000 before it, so the list is not empty.
  bool lone = false;
};

// `areas` areas in use, each holding `files`.
inline board::BoardPlan UniformBoard(std::size_t areas, const std::vector<std::string>& files) {
  board::BoardPlan plan;
  for (std::size_t area = 1; area <= areas; ++area)
    plan.areas.push_back(board::Area("Area " + std::to_string(area), files));
  return plan;
}

inline board::BoardPlan LoneBoard(std::size_t areas) {
  board::BoardPlan plan;
  for (std::size_t area = 1; area <= areas; ++area) {
    const std::size_t owner = area > 1000 && area % 2000 == 0 ? area - 1000 : area;
    plan.areas.push_back(board::Area("Area " + std::to_string(area), {"L" + std::to_string(owner) + ".ZIP"}));
  }
  return plan;
}

inline board::BoardPlan MakeBenchBoard(const BenchBoardOptions& options) {
  if (options.lone) return LoneBoard(options.generator.areas);
  if (options.copies != 0)
    return UniformBoard(options.generator.areas, std::vector<std::string>(options.copies, "X.ZIP"));
  if (options.same) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < options.generator.names; ++k)
      names.push_back("NAME" + std::to_string(k) + ".ZIP");
    return UniformBoard(options.generator.areas, names);
  }
  static constexpr const char* kCommon[] = {"README.TXT", "FILE_ID.DIZ", "READ.ME"};
  board::BoardPlan plan = board::GenerateBoard(options.generator);
  std::mt19937_64 random(options.generator.seed ^ 0x5eedc0de);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (board::AreaPlan& area : plan.areas) {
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
