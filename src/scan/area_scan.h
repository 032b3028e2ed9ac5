// The scan of one area against its partners, over a board snapshot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scan/board_snapshot.h"
#include "scan/scan_display.h"

namespace qb {

struct RunState;

// A match of a scan: current entry `entry` of the scanned area equals table
// entry `position` of comparison area `area`.
struct Match {
  std::uint32_t area;
  std::uint32_t entry;
  std::uint32_t position;
};

// Room FindMatches works in, kept from scan to scan.
struct MatchScratch {
  std::vector<Match> by_entry;
  std::vector<std::uint32_t> starts;  // by partner area
};

struct ScanContext {
  RunState& state;
  const BoardSnapshot& board;
  ScanDisplay display;
  std::vector<Match> matches;  // reused from scan to scan
  MatchScratch scratch;
  // By current entry of the scan, once it has a match: its name, and whether
  // its matches change the list (see ScanArea); found once a scan.
  struct EntryState {
    std::string_view name;
    std::uint32_t line;  // of the name in the list once its first match counted, else kNotCounted
  };
  std::vector<EntryState> entry_states;
  std::vector<std::uint8_t> entry_effects;  // apart, as every match reads it
  // By stored-name id: one more than the first area of the name's line once
  // the walk knows it (a line keeps it for the run), else 0; a first area of
  // 65535 stays unknown and is asked again.
  std::vector<std::uint16_t> first_areas;
};

// The comparable names of one comparison area, in index order (entries with
// a name only); no limit on their number.
struct NameTable {
  const IndexSnapshot* index;
  std::uint32_t Count() const { return index->named; }
};

// The table of comparison area `area`. An index that could not be opened gives
// its "Cannot Open " line and ends the run; one whose reading or closing
// failed ends the run with that failure.
NameTable LoadNameTable(ScanContext& context, std::uint32_t area);

// Compares area `area` (in use) with each of its partners: the areas in use
// after it, or with /S every other area in use. Every match goes to
// RecordDuplicate in the order: partner, current entry, table entry.
void ScanArea(ScanContext& context, std::uint32_t area);

// The matches of `area` with its partners, ordered as RecordDuplicate gets them.
void FindMatches(const BoardSnapshot& board, std::uint32_t area, bool single_area,
                 std::vector<Match>& matches, MatchScratch& scratch);
void FindMatches(const BoardSnapshot& board, std::uint32_t area, bool single_area,
                 std::vector<Match>& matches);

}  // namespace qb
