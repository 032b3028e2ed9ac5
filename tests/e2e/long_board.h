// A board that keeps the program busy: `areas` areas of `names` names, area k
// holding the names shift * k to shift * k + names - 1, so every name stands
// in names / shift consecutive areas and new lines join the list all through
// the run.
#pragma once

#include <cstdio>
#include <string>

#include "board_plan.h"

namespace qb::testing {

inline std::string LongBoardName(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "F%07d.ZIP", number);
  return text;
}

inline board::BoardPlan LongBoard(int areas, int names = 200, int shift = 5) {
  board::BoardPlan plan;
  for (int area = 0; area < areas; ++area) {
    board::AreaPlan& slot = plan.areas.emplace_back();
    slot.name = "AREA " + std::to_string(area + 1);
    for (int name = area * shift; name < area * shift + names; ++name)
      slot.files.push_back(LongBoardName(name));
  }
  return plan;
}

// `areas` areas holding `name` alone: few entries, but a file to read for each
// area and a pairing for every two.
inline auto OneNameInEachArea(int areas, const std::string& name) {
  auto plan = LongBoard(0);
  for (int area = 1; area <= areas; ++area) {
    auto& slot = plan.areas.emplace_back();
    slot.name = "AREA " + std::to_string(area);
    slot.files.push_back(name);
  }
  return plan;
}

}  // namespace qb::testing
