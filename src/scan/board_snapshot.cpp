#include "scan/board_snapshot.h"

#include <algorithm>
#include <array>

#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata/records.h"
#include "run/run_state.h"
#include "scan/scan.h"
#include "screen/screen_platform.h"

namespace qb {

namespace {

// With /NOEXT: the id of the comparable form of `name`, whose own id is `id`.
std::uint32_t InternComparable(const RunState& state, BoardSnapshot& board, std::string_view name,
                               std::uint32_t id) {
  const std::string comparable = ComparableName(state, name);
  return comparable == name ? id : board.names.Intern(comparable);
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
  scratch.names.clear();
  for (std::size_t offset = 0; offset < records.size(); offset += kIndexRecordSize)
    scratch.names.push_back(IndexRecordName(records.subspan(offset, kIndexRecordSize)));
  scratch.ids.resize(scratch.names.size());
  board.names.InternEach(scratch.names, scratch.ids.data());
  // Most indexes come in one run of records: room for all of them at once.
  std::vector<IndexEntry>& entries = index.entries;
  if (entries.capacity() < entries.size() + scratch.names.size())
    entries.reserve(std::max(entries.size() + scratch.names.size(), 2 * entries.capacity()));
  for (std::size_t k = 0; k < scratch.names.size(); ++k) {
    IndexEntry entry{scratch.ids[k], kNoName};
    if (!scratch.names[k].empty()) {
      entry.comparable =
          state.IgnoreExtensions ? InternComparable(state, board, scratch.names[k], entry.name) : entry.name;
      ++index.named;
    }
    index.entries.push_back(entry);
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

void LoadIndex(RunState& state, BoardSnapshot& board, std::uint32_t area, IndexScratch& scratch) {
  IndexSnapshot& index = board.indexes[area - 1];
  index.loaded = true;
  std::optional<RecordFile> file = OpenIndexFile(state, area);
  if (!file) return;
  index.opened = true;
  ReadRecords<kIndexRecordSize>(*file, index.read_end, [&](std::span<const std::uint8_t> records) {
    state.Platform->ActOnSignals();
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
  IndexEntry entry{board.names.Intern(name), kNoName};
  if (!name.empty()) {
    entry.comparable = state.IgnoreExtensions ? InternComparable(state, board, name, entry.name) : entry.name;
    ++index.named;
  }
  index.entries.push_back(entry);
}

void FinishBoard(BoardSnapshot& board) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);

  std::vector<std::uint32_t>& starts = board.occurrence_starts;
  starts.assign(board.names.Size() + 1, 0);
  // The names met before lie all over these arrays; their slots are fetched
  // a few entries ahead.
  constexpr std::size_t kAhead = 16;
  for (const IndexSnapshot& index : board.indexes) {
    const std::vector<IndexEntry>& entries = index.entries;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (k + kAhead < entries.size()) __builtin_prefetch(&starts[entries[k + kAhead].comparable + 1]);
      if (entries[k].comparable != kNoName) ++starts[entries[k].comparable + 1];
    }
  }
  for (std::size_t id = 1; id < starts.size(); ++id) starts[id] += starts[id - 1];

  // starts[id + 1] is where the list of id ends. Filling backwards, from the
  // last area's last entry, moves it to where the list begins and leaves
  // every list sorted by area, then position, with no second array.
  board.occurrences.resize(starts.back());
  for (auto area = static_cast<std::uint32_t>(board.indexes.size()); area >= 1; --area) {
    const std::vector<IndexEntry>& entries = board.indexes[area - 1].entries;
    for (auto position = static_cast<std::uint32_t>(entries.size()); position-- > 0;) {
      if (position >= kAhead) __builtin_prefetch(&starts[entries[position - kAhead].comparable + 1]);
      const std::uint32_t comparable = entries[position].comparable;
      if (comparable != kNoName) board.occurrences[--starts[comparable + 1]] = {area, position};
    }
  }
  // Now starts[id + 1] is where the list of id begins: move each down by one.
  const std::uint32_t total = static_cast<std::uint32_t>(board.occurrences.size());
  std::copy(starts.begin() + 1, starts.end(), starts.begin());
  starts.back() = total;

  for (IndexSnapshot& index : board.indexes) {
    index.shared.clear();
    for (std::uint32_t position = 0; position < index.entries.size(); ++position) {
      const std::uint32_t comparable = index.entries[position].comparable;
      if (comparable != kNoName && starts[comparable + 1] - starts[comparable] >= 2)
        index.shared.push_back(position);
    }
  }
}

BoardSnapshot LoadBoard(RunState& state) {
  BoardSnapshot board;
  RecordFile area_file = OpenAreaFile(state);
  ReadRecords<kAreaRecordSize>(area_file, board.area_read_end, [&](std::span<const std::uint8_t> records) {
    state.Platform->ActOnSignals();
    for (std::size_t offset = 0; offset < records.size(); offset += kAreaRecordSize)
      AddArea(board, DecodeAreaRecord(records.subspan(offset, kAreaRecordSize)).Name);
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
