// One consistent picture of the board for a whole run: FILES.RA and the index
// of every area in use, each read once. The board may be live, so everything a
// walk needs is taken from here, including where and how reading a file ended
// in a failure; the walk raises each recorded end at the moment its own reads
// would have met it, never before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_end.h"
#include "scan/name_pool.h"

namespace qb {

struct RunState;

inline constexpr std::uint32_t kNoName = UINT32_MAX;

struct IndexEntry {
  std::uint32_t name;        // the stored name, in the pool
  std::uint32_t comparable;  // its comparable form, in the pool; kNoName for an empty entry
};

struct IndexSnapshot {
  bool loaded = false;  // false: the index was never asked for
  bool opened = false;
  std::vector<IndexEntry> entries;  // the whole records, in index order
  std::uint32_t named = 0;          // entries with a name
  // The positions of the entries whose comparable name stands more than once
  // on the board (set by FinishBoard): the only ones that can match.
  std::vector<std::uint32_t> shared;
  std::optional<RunEnd> read_end;   // met reading the record after `entries`
  std::optional<RunEnd> close_end;  // met closing the file

  // LoadNameTable of this area ends the run.
  bool FailsAsTable() const { return !opened || read_end || close_end; }
};

// Where a name stands: the area and the position of its entry in that index.
struct Occurrence {
  std::uint32_t area;
  std::uint32_t position;
};

struct BoardSnapshot {
  // The whole records of FILES.RA; area k + 1 at [k]; an empty name is an
  // unused slot.
  std::vector<std::string> area_names;
  std::optional<RunEnd> area_read_end;   // met reading the record after them
  std::optional<RunEnd> area_close_end;  // met closing FILES.RA
  // /S naming a record beyond the whole ones: what reading it gives.
  std::optional<RunEnd> single_area_end;
  std::vector<std::uint32_t> areas_in_use;  // ascending
  std::vector<IndexSnapshot> indexes;       // by area - 1, beside area_names
  // By area - 1: 1 when LoadNameTable of the area ends the run. Read for every
  // pairing, so kept apart from the larger IndexSnapshot.
  std::vector<std::uint8_t> table_ends;

  NamePool names;
  // By comparable id: the occurrences of that name, by area, then position.
  std::vector<std::uint32_t> occurrence_starts;  // plus the end
  std::vector<Occurrence> occurrences;

  std::span<const Occurrence> OccurrencesOf(std::uint32_t comparable) const {
    return {occurrences.data() + occurrence_starts[comparable],
            occurrences.data() + occurrence_starts[comparable + 1]};
  }
  const IndexSnapshot& Index(std::uint32_t area) const { return indexes[area - 1]; }
  std::string_view AreaName(std::uint32_t area) const { return area_names[area - 1]; }
};

// Reads FILES.RA and the indexes the walk will need. A FILES.RA that cannot
// be opened gives its "Cannot Open " line and ends the run here, as the walk's
// first open would; every other failure is recorded, not raised.
BoardSnapshot LoadBoard(RunState& state);

// Building blocks of LoadBoard, also used to build snapshots in tests.
void AddArea(BoardSnapshot& board, std::string name);
void AddIndexEntry(const RunState& state, BoardSnapshot& board, IndexSnapshot& index, std::string_view name);
// Fills the occurrence lists and table_ends once every index is in.
void FinishBoard(BoardSnapshot& board);

}  // namespace qb
