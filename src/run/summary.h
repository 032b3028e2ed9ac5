// --summary: the line a sysop reads in the morning, with what changed since
// an earlier list (--since).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radata/ra_files.h"

namespace qb {

struct BoardSnapshot;
struct SinceList;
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
  bool Walked = false;             // the walk went through every area it was to scan
};

// What LoadBoard read; AreasSkipped is left to the run, which counts its
// "Cannot Open " lines.
BoardCounts CountBoard(const ScanSettings& settings, const BoardSnapshot& board);

// The summary line; an "area N not read: PATH: REASON" line for each index
// that could not be opened; and, with --since, a "new NAME AREA..." line for each
// name not listed then and a "gone NAME" line for each one listed then and
// not now, each ended by a line feed; or, when the two lists cannot be
// compared, SinceText. Names are shown as the JSON form lists them, with any
// control byte made visible.
std::string SummaryText(const DupeList& list, const BoardCounts& counts, const RunEnd& end,
                        const std::vector<UnreadIndex>& unread, const SinceList& since);
// With --since, the line that says why this run's list is not compared with
// the earlier one (there is none, or one of the two is not whole: its run did
// not finish or could not read an area); else empty.
std::string SinceText(const SinceList& since, const BoardCounts& counts, const RunEnd& end);

}  // namespace qb
