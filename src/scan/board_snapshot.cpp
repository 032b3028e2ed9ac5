#include "scan/board_snapshot.h"

#include <algorithm>
#include <array>
#include <utility>

#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata/records.h"
#include "run/run_state.h"
#include "scan/name_rules.h"
#include "scan/scan.h"
#include "screen/screen_platform.h"

namespace qb {

namespace {

// The comparable id of the stored name `name` with id `id`: itself, or, where
// /NOEXT, --ignore-case or --exclude may change it, that of its comparable
// form (kNoName for an excluded name), found once a name.
std::uint32_t ComparableId(const RunState& state, BoardSnapshot& board, std::string_view name,
                           std::uint32_t id) {
  if (id == board.empty_name) return kNoName;
  if (!ComparableFormDiffers(state) && state.ExcludePatterns.empty()) return id;
  if (board.comparable_of.size() <= id) board.comparable_of.resize(board.names.Size(), kNotLookedUp);
  if (const std::uint32_t known = board.comparable_of[id]; known != kNotLookedUp) return known;
  std::uint32_t comparable_id = kNoName;
  if (IsComparedName(state, name)) {
    const std::string comparable = ComparableName(state, name);
    comparable_id = comparable == name ? id : board.names.Intern(comparable);
  }
  // Interning may have added a name.
  if (board.comparable_of.size() <= comparable_id && comparable_id != kNoName)
    board.comparable_of.resize(board.names.Size(), kNotLookedUp);
  board.comparable_of[id] = comparable_id;
  return comparable_id;
}

// Reads `file` to its end, handing its records to `take` as they come, as
// spans of whole records: those already in the reader's buffer all at once,
// the others one by one. A failed read (a partial record included) is
// recorded in `read_end`.
template <std::size_t kSize, typename Take>
void ReadRecords(RecordFile& file, std::optional<RunEnd>& read_end, Take take) {
  std::array<std::uint8_t, kSize> record;
  try {
    while (!AtEnd(file)) {
      std::span<const std::uint8_t> records = TakeBufferedRecords(file);
      if (records.empty()) {
        NextRecord(file, record);
        records = record;
      }
      take(records);
    }
  } catch (RunEnd& end) {
    if (end.kind != EndKind::Failure) throw;  // a signal acted on while reading
    read_end = std::move(end);
  }
}

// Room for adding a run of index records, kept from file to file.
struct IndexScratch {
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> ids;
};

void AddIndexRecords(const RunState& state, BoardSnapshot& board, IndexSnapshot& index,
                     std::span<const std::uint8_t> records, IndexScratch& scratch) {
  // Empty entries, the whole of a sparse index, take the empty name's id
  // without being looked up.
  const std::size_t first = index.names.size();
  scratch.names.clear();
  for (std::size_t offset = 0; offset < records.size(); offset += kIndexRecordSize) {
    const std::string_view name = IndexRecordName(records.subspan(offset, kIndexRecordSize));
    index.names.push_back(board.empty_name);
    if (!name.empty()) scratch.names.push_back(name);
  }
  scratch.ids.resize(scratch.names.size());
  board.names.InternEach(scratch.names, scratch.ids.data());
  std::size_t named = 0;
  for (std::size_t k = first; k < index.names.size(); ++k) {
    const std::string_view name =
        IndexRecordName(records.subspan((k - first) * kIndexRecordSize, kIndexRecordSize));
    if (name.empty()) continue;
    index.names[k] = scratch.ids[named];
    if (ComparableId(state, board, name, scratch.ids[named++]) != kNoName) ++index.named;
  }
}

// A file whose reading failed is never closed by the walk (the run ends at the
// read), so its close is neither made nor recorded here.
void CloseRecorded(RecordFile& file, const std::optional<RunEnd>& read_end,
                   std::optional<RunEnd>& close_end) {
  if (read_end) return;
  try {
    CloseRecords(file);
  } catch (RunEnd& end) {
    close_end = std::move(end);
  }
}

// Only a hint: a file whose size the memory cannot hold is read until memory runs out.
void ReserveRecords(IndexSnapshot& index, std::uint64_t records) {
  try {
    index.names.reserve(static_cast<std::size_t>(records));
  } catch (const std::exception&) {
  }
}

void LoadIndex(RunState& state, BoardSnapshot& board, std::uint32_t area, IndexScratch& scratch) {
  IndexSnapshot& index = board.indexes[area - 1];
  index.loaded = true;
  std::optional<RecordFile> file = OpenIndexFile(state, area);
  if (!file) return;
  index.opened = true;
  ReadRecords<kIndexRecordSize>(*file, index.read_end, [&](std::span<const std::uint8_t> records) {
    state.Platform->ActOnSignals();
    // Room for the records the file held at its first look, so that a large
    // index is not copied as it grows; a live index may still grow past it.
    if (index.names.empty()) ReserveRecords(index, RecordsAtLastLook(*file));
    AddIndexRecords(state, board, index, records, scratch);
  });
  CloseRecorded(*file, index.read_end, index.close_end);
}

}  // namespace

void AddArea(BoardSnapshot& board, std::string name) {
  if (!name.empty()) board.areas_in_use.push_back(static_cast<std::uint32_t>(board.area_names.size() + 1));
  board.area_names.push_back(std::move(name));
  board.indexes.emplace_back();
}

void AddIndexEntry(const RunState& state, BoardSnapshot& board, IndexSnapshot& index, std::string_view name) {
  const std::uint32_t id = board.names.Intern(name);
  if (ComparableId(state, board, name, id) != kNoName) ++index.named;
  index.names.push_back(id);
}

void FinishBoard(BoardSnapshot& board) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);
  if (!board.comparable_of.empty()) board.comparable_of.resize(board.names.Size(), kNotLookedUp);

  // How many areas hold each comparable name: the last area met and a count.
  const std::size_t ids = board.names.Size();
  std::vector<std::uint32_t> last_area(ids, 0), held(ids, 0);
  const auto each_entry = [&](auto visit) {
    for (std::uint32_t area = 1; area <= board.indexes.size(); ++area)
      for (const std::uint32_t name : board.indexes[area - 1].names)
        if (const std::uint32_t comparable = board.Comparable(name); comparable != kNoName)
          visit(area, comparable);
  };
  each_entry([&](std::uint32_t area, std::uint32_t comparable) {
    if (last_area[comparable] == area) return;
    last_area[comparable] = area;
    ++held[comparable];
  });

  // A name held by two areas or more gets a run each and the closing one.
  std::vector<std::uint32_t>& starts = board.run_starts;
  starts.assign(ids + 1, 0);
  for (std::size_t id = 0; id < ids; ++id) starts[id + 1] = starts[id] + (held[id] >= 2 ? held[id] + 1 : 0);
  board.runs.assign(starts.back(), {kNoArea, 0});

  // Each run's count first, in `before`; `held` becomes the next free run.
  std::fill(last_area.begin(), last_area.end(), 0);
  for (std::size_t id = 0; id < ids; ++id) held[id] = starts[id];
  each_entry([&](std::uint32_t area, std::uint32_t comparable) {
    if (starts[comparable] == starts[comparable + 1]) return;
    if (last_area[comparable] != area) {
      last_area[comparable] = area;
      board.runs[held[comparable]++].area = area;
    }
    ++board.runs[held[comparable] - 1].before;
  });
  for (std::size_t id = 0; id < ids; ++id) {
    std::uint32_t before = 0;
    for (std::uint32_t k = starts[id]; k < starts[id + 1]; ++k)
      before += std::exchange(board.runs[k].before, before);
  }

  for (IndexSnapshot& index : board.indexes) {
    index.shared.clear();
    for (std::uint32_t position = 0; position < index.names.size(); ++position) {
      const std::uint32_t comparable = board.Comparable(index.names[position]);
      if (comparable != kNoName && starts[comparable] != starts[comparable + 1])
        index.shared.push_back(position);
    }
  }
}

BoardSnapshot LoadBoard(RunState& state) {
  BoardSnapshot board;
  RecordFile area_file = OpenAreaFile(state);
  ReadRecords<kAreaRecordSize>(area_file, board.area_read_end, [&](std::span<const std::uint8_t> records) {
    state.Platform->ActOnSignals();
    for (std::size_t offset = 0; offset < records.size(); offset += kAreaRecordSize) {
      const auto number = static_cast<std::uint32_t>(board.area_names.size() + 1);
      AddArea(board,
              AreaNameForRun(state, number, DecodeAreaRecord(records.subspan(offset, kAreaRecordSize)).Name));
    }
  });

  const std::uint32_t single = state.SingleArea;
  if (single != 0 && single > board.area_names.size() && !board.area_read_end) {
    // Past a clean end, let the reader itself tell how the read fails.
    try {
      GoToRecord(area_file, single - 1);
      std::array<std::uint8_t, kAreaRecordSize> record;
      NextRecord(area_file, record);
      // The file grew since it was read; the run keeps the picture it has.
      FailFileOperation(kShortRead, "reading", area_file.Path());
    } catch (RunEnd& end) {
      board.single_area_end = std::move(end);
    }
  }
  CloseRecorded(area_file, board.area_read_end, board.area_close_end);

  IndexScratch scratch;
  if (single == 0) {
    // The first index with names tells about what the others hold: room for
    // that many again in each saves the pool from growing by copies. Room not
    // used costs address space only, and the guess is capped far above any
    // real board.
    constexpr std::size_t kMostNamesGuessed = std::size_t{1} << 26;
    bool reserved = false;
    for (std::size_t k = 0; k < board.areas_in_use.size(); ++k) {
      LoadIndex(state, board, board.areas_in_use[k], scratch);
      if (reserved || board.names.Size() <= 1) continue;
      reserved = true;
      const std::size_t rest = board.areas_in_use.size() - k - 1;
      const std::size_t names = std::min(rest * board.names.Size(), kMostNamesGuessed);
      board.names.Reserve(names, names / board.names.Size() * board.names.Bytes());
    }
  } else if (single <= board.area_names.size() && !board.area_names[single - 1].empty()) {
    // Without its own index the single area is skipped, and no other index is read.
    LoadIndex(state, board, single, scratch);
    if (board.Index(single).opened)
      for (std::uint32_t area : board.areas_in_use)
        if (area != single) LoadIndex(state, board, area, scratch);
  }
  FinishBoard(board);
  return board;
}

}  // namespace qb
