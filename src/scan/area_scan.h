// The scan of one area against its partners, over a board snapshot. It has
// the effect of the step-by-step loop (for each partner, each current entry
// shown and compared with every table entry, each match shown and entered,
// then a key poll), with the k matches of one entry and one partner entered
// as one step and the matches that change no line only counted, never visited.
#pragma once

#include <cstdint>
#include <vector>

#include "scan/board_snapshot.h"
#include "scan/scan_display.h"
#include "scan/scan_run.h"

namespace qb {

struct ScanRun;
struct ScanSettings;

// An entry of the scanned area whose comparable name stands in another area
// too. Its name's runs lie at [runs, closing] in BoardSnapshot::runs.
struct ScanEntry {
  std::uint32_t position;       // in the scanned area's index
  std::uint32_t name;           // the stored name's id
  std::uint32_t runs;           // the first run of its comparable name
  std::uint32_t own;            // the scanned area's run
  std::uint32_t closing;        // the closing run
  std::uint32_t first_partner;  // the first run of a partner
  // Listed under another first area when the scan began: its matches change
  // nothing, not even the tally.
  bool quiet;
  std::uint32_t line;  // its list line once its first match is entered, else kNotCounted
  // While its line still takes fields: the run of the partner whose matches
  // come next, and the next entry queued for that partner.
  std::uint32_t next_run;
  std::uint32_t next_queued;
};

// A point of the step-by-step loop: just after the comparisons of entry
// `entry` with partner `partner`, before its key poll.
struct LoopPoint {
  std::uint32_t partner = 0;  // 0: before the first pairing
  std::uint32_t entry = 0;
  bool operator==(const LoopPoint&) const = default;
  auto operator<=>(const LoopPoint&) const = default;
};

struct ScanContext {
  ScanContext(ScanRun& run_state, const BoardSnapshot& snapshot)
      : state(run_state), board(snapshot), display(run_state.Platform) {}

  ScanRun& state;
  const BoardSnapshot& board;
  ScanDisplay display;
  // By stored-name id: the first area of the name's line once known (a line
  // keeps it for the run), else 0.
  std::vector<std::uint32_t> first_areas;

  // Of the scan under way; the room is kept from scan to scan.
  std::uint32_t area = 0;
  std::int64_t tally_at_start = 0;
  std::vector<ScanEntry> entries;          // by position
  std::vector<std::uint32_t> queue_heads;  // by partner area: the first entry queued for it
  std::vector<std::uint32_t> due;          // the entries of the pairing under way
  std::size_t first_partner_index = 0;     // in areas_in_use
  std::uint32_t last_partner = 0;          // of the last pairing begun
  // What the display has been given of the scan: the checking areas of the
  // partners before areas_in_use[fed_index], and the last tally write.
  std::size_t fed_index = 0;
  LoopPoint tally_fed;
  // The positions in areas_in_use of the areas whose names are wider than the
  // status field, so that they run on into the rows below.
  std::vector<std::size_t> wide_partners;
};

// The table of comparison area `area`. An index that could not be opened gives
// its "Cannot Open " line and ends the run; one whose reading or closing
// failed ends the run with that failure.
void LoadNameTable(ScanContext& context, std::uint32_t area);

// Compares area `area` (in use) with each of its partners: the areas in use
// after it, or with /S every other area in use. The matches go to the list in
// the order: partner, current entry, table entry.
void ScanArea(ScanContext& context, std::uint32_t area);

}  // namespace qb
