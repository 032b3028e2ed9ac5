// Boards of a few areas built in memory, as LoadBoard would give them, for
// tests whose values are worked out by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/scan_run.h"

namespace qb::testing {

struct AreaOf {
  std::string name;  // empty: an unused slot
  std::vector<std::string> files;
};

inline qb::BoardSnapshot MemoryBoard(const std::vector<AreaOf>& areas) {
  const qb::ScanSettings settings;
  qb::BoardSnapshot board;
  for (const AreaOf& area : areas) qb::AddArea(board, area.name);
  for (const qb::AreaNumber area : board.areas_in_use) {
    qb::IndexSnapshot& index = board.indexes[area.value - 1];
    index.loaded = index.opened = true;
    for (const std::string& name : areas[area.value - 1].files)
      qb::AddIndexEntry(settings, board, index, name);
  }
  qb::FinishBoard(board);
  return board;
}

// The worked example atop src/walk/walk_areas.h; area 2's name is wider than
// the status field.
inline const std::string kWideName = std::string(50, 'w') + "0123456789";
inline qb::BoardSnapshot WorkedExample() {
  return MemoryBoard(
      {{"One", {"A.ZIP", "B.ZIP"}}, {kWideName, {"B.ZIP", "B.ZIP"}}, {"Three", {"A.ZIP", "B.ZIP"}}});
}

}  // namespace qb::testing
