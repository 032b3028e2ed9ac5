// --summary: the line a sysop reads in the morning, with what changed since
// an earlier list (--since).
#pragma once

#include <cstdint>
#include <string>

namespace qb {

class EarlierNames;
struct BoardSnapshot;
struct DupeList;
struct RunEnd;
struct ScanSettings;

// What the run read of the board; all 0 when it ended before the board was
// read.
struct BoardCounts {
  std::uint64_t AreasInUse = 0;
  std::uint64_t AreasToScan = 0;   // every area in use, or the /S area
  std::uint64_t IndexEntries = 0;  // records read from the indexes, empty entries included
  std::uint64_t AreasSkipped = 0;  // scanned areas whose own index could not be opened
};

// What LoadBoard read; AreasSkipped is left to the run, which counts its
// "Cannot Open " lines.
BoardCounts CountBoard(const ScanSettings& settings, const BoardSnapshot& board);

// The summary line and, with `earlier`, a "new NAME AREA..." line for each
// name not listed then and a "gone NAME" line for each one listed then and
// not now, each ended by a line feed. Names are shown as the JSON form lists
// them, with any control byte made visible.
std::string SummaryText(const DupeList& list, const BoardCounts& counts, const RunEnd& end,
                        const EarlierNames* earlier);

}  // namespace qb
