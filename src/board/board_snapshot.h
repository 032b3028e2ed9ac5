// One consistent picture of the board for a whole run: FILES.RA and the index
// of every area in use, each read once. The board may be live, so everything a
// walk needs is taken from here, including where and how reading a file ended
// in a failure; the walk raises each recorded end at the moment its own reads
// would have met it, never before. LoadBoard (board_load.h) builds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/ids.h"
#include "board/name_table.h"
#include "platform/run_end.h"
#include "platform/unwritten_vector.h"

namespace qb {

class TaskTeam;

// An entry whose comparable name another area holds too: the only kind that
// can match. Found by FinishBoard. Sixteen bytes: the walk reads every one.
struct SharedEntry {
  SharedEntry(std::uint32_t at, NameId stored_name, HoldingIndex own, SharedNameIndex shared, bool listed)
      : position(at), name(stored_name), own_holding(own), shared_and_listed_(shared.value) {
    SetListedElsewhere(listed);
  }

  std::uint32_t position;    // in the index
  NameId name;               // the stored name's id
  HoldingIndex own_holding;  // the index's area's holding of the comparable name

  // The comparable name, among the shared ones.
  SharedNameIndex SharedName() const { return {shared_and_listed_ & ~kListedBit}; }
  // In a walk of every area: an earlier area lists the stored name, so that
  // this entry's matches change nothing, not even the tally.
  bool ListedElsewhere() const { return (shared_and_listed_ & kListedBit) != 0; }
  void SetListedElsewhere(bool listed) {
    shared_and_listed_ = (shared_and_listed_ & ~kListedBit) | (listed ? kListedBit : 0);
  }

 private:
  // The shared name below the top bit (there are fewer than 2^31 of them,
  // each taking three holdings at least), and in the top bit whether the
  // entry is listed elsewhere.
  static constexpr std::uint32_t kListedBit = std::uint32_t{1} << 31;
  std::uint32_t shared_and_listed_;
};
static_assert(sizeof(SharedEntry) == 16);

struct IndexSnapshot {
  bool loaded = false;  // false: the index was never asked for
  bool opened = false;
  // The stored name of every whole record, in index order: four bytes a
  // record, the empty name for an empty entry.
  UnwrittenVector<NameId> names;
  std::uint32_t named = 0;          // entries with a name
  std::vector<SharedEntry> shared;  // in index order
  // Some shared name stands in two of the entries or more: only then may two
  // of them share a line of the list.
  bool repeats_shared_name = false;
  std::optional<RunEnd> read_end;   // met reading the record after `names`
  std::optional<RunEnd> close_end;  // met closing the file

  std::uint32_t Records() const { return static_cast<std::uint32_t>(names.size()); }
  // LoadNameTable of this area ends the run.
  bool FailsAsTable() const { return !opened || read_end || close_end; }
};

// One area holding a shared name: the area, and how many of the name's
// occurrences lie in the areas before it. A name's holdings come by ascending
// area and are closed by {AreaNumber::None(), all its occurrences}, so a
// holding's count is the next one's `before` less its own.
struct Holding {
  AreaNumber area;
  std::uint32_t before;
};

struct BoardSnapshot {
  // The whole records of FILES.RA; area k + 1 at [k]; an empty name is an
  // unused slot.
  std::vector<std::string> area_names;
  std::optional<RunEnd> area_read_end;   // met reading the record after them
  std::optional<RunEnd> area_close_end;  // met closing FILES.RA
  // /S naming a record beyond the whole ones: what reading it gives.
  std::optional<RunEnd> single_area_end;
  std::vector<AreaNumber> areas_in_use;  // ascending
  std::vector<IndexSnapshot> indexes;    // by area - 1, beside area_names
  // By area - 1: 1 when LoadNameTable of the area ends the run. Read for every
  // pairing, so kept apart from the larger IndexSnapshot.
  std::vector<std::uint8_t> table_ends;

  // Every name by its id, dense from 0, comparable forms included. The ids
  // are the loader's own: they may differ from one number of threads to
  // another, and no output depends on them.
  NameTable names;
  NameId empty_name = names.Intern("");
  // Where /NOEXT, --ignore-case or --exclude may change a name's comparable
  // form (NeedsComparableForms), by stored-name id: the id of that form, or
  // NameId::None() for a name never compared (excluded) and for an id that is only a
  // comparable form. Otherwise a name is its own comparable form.
  std::vector<NameId> comparable_of;
  // By shared name (a comparable name that two areas hold or more): its
  // holdings at [holding_starts[name], holding_starts[name + 1]), the last of
  // them its closing one.
  UnwrittenVector<HoldingIndex> holding_starts;  // plus the end
  UnwrittenVector<Holding> holdings;
  // The stored names that a walk of every area lists, a line each.
  std::uint64_t listed_names = 0;

  // The comparable id of stored name `name`; none for the empty name.
  NameId Comparable(NameId name) const {
    if (name == empty_name) return NameId::None();
    return comparable_of.empty() ? name : comparable_of[name.value];
  }
  HoldingIndex FirstHolding(SharedNameIndex name) const { return holding_starts[name.value]; }
  HoldingIndex ClosingHolding(SharedNameIndex name) const {
    return {holding_starts[name.value + 1].value - 1};
  }
  const IndexSnapshot& Index(AreaNumber area) const { return indexes[area.value - 1]; }
  std::string_view AreaName(AreaNumber area) const { return area_names[area.value - 1]; }
};

// Fills the holdings, the shared entries and table_ends once every index is in,
// on the team's threads. Stops early, leaving them unfinished, at
// StopRequested().
void FinishBoard(BoardSnapshot& board, TaskTeam& team);
void FinishBoard(BoardSnapshot& board);

}  // namespace qb
