// LoadBoard's way on one thread: each index read in turn and its names
// interned as they come. It defines the ids: a name's id is its place in the
// order in which the names first occur, index by index, the names of an index
// in record order, and with /NOEXT after them the new comparable forms of its
// names, in record order too.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scan/board_snapshot.h"

namespace qb {

struct ScanRun;
struct ScanSettings;

struct InOrderLoad {
  InOrderLoad(ScanRun& run_state, BoardSnapshot& snapshot) : state(run_state), board(snapshot) {}

  ScanRun& state;
  BoardSnapshot& board;
  bool reserved = false;  // room has been made in the pool
  // Kept from file to file.
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> ids;
};

// Reads the indexes of `areas` in this order into the snapshot. Gives false
// when it stopped at StopRequested(), the snapshot unfinished.
bool ReadInOrder(InOrderLoad& load, std::span<const std::uint32_t> areas);

// Where NeedsComparableForms: the comparable form of stored name `id`,
// interned and kept in comparable_of unless it already is (an excluded name
// keeps kNoName).
void AddComparableForm(const ScanSettings& settings, BoardSnapshot& board, std::uint32_t id);

}  // namespace qb
