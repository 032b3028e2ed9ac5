// A board that keeps the program busy: `areas` areas of 200 names, area k
// holding the names 5k to 5k + 199, so every name stands in 40 consecutive
// areas and new lines join the list all through the run.
#pragma once

#include <cstdio>
#include <string>

#include "ra_board.h"

namespace qb::testing {

inline std::string LongBoardName(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "F%07d.ZIP", number);
  return text;
}

inline board::BoardSpec LongBoard(int areas) {
  board::BoardSpec spec;
  for (int area = 0; area < areas; ++area) {
    board::AreaSpec& slot = spec.areas.emplace_back();
    slot.name = "AREA " + std::to_string(area + 1);
    for (int name = area * 5; name < area * 5 + 200; ++name) slot.files.push_back(LongBoardName(name));
  }
  return spec;
}

}  // namespace qb::testing
