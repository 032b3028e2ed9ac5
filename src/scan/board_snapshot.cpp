#include "scan/board_snapshot.h"

#include <array>

#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata/records.h"
#include "run/run_state.h"
#include "scan/scan.h"

namespace qb {

namespace {

// Reads `file` record by record to its end, handing each record to `take`;
// a failed read (a partial record included) is recorded in `read_end`.
template <std::size_t kSize, typename Take>
void ReadRecords(RecordFile& file, std::optional<RunEnd>& read_end, Take take) {
  std::array<std::uint8_t, kSize> record;
  try {
    while (!AtEnd(file)) {
      NextRecord(file, record);
      take(std::span<const std::uint8_t>(record));
    }
  } catch (RunEnd& end) {
    read_end = std::move(end);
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

void LoadIndex(RunState& state, BoardSnapshot& board, std::uint32_t area) {
  IndexSnapshot& index = board.indexes[area - 1];
  index.loaded = true;
  std::optional<RecordFile> file = OpenIndexFile(state, area);
  if (!file) return;
  index.opened = true;
  ReadRecords<kIndexRecordSize>(*file, index.read_end, [&](std::span<const std::uint8_t> record) {
    AddIndexEntry(state, board, index, DecodeIndexRecord(record).Name);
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
    entry.comparable = state.IgnoreExtensions ? board.names.Intern(ComparableName(state, name)) : entry.name;
    ++index.named;
  }
  index.entries.push_back(entry);
}

void FinishBoard(BoardSnapshot& board) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);

  std::vector<std::size_t>& starts = board.occurrence_starts;
  starts.assign(board.names.Size() + 1, 0);
  for (const IndexSnapshot& index : board.indexes)
    for (const IndexEntry& entry : index.entries)
      if (entry.comparable != kNoName) ++starts[entry.comparable + 1];
  for (std::size_t id = 1; id < starts.size(); ++id) starts[id] += starts[id - 1];

  // Filling in area order, then index order, leaves every list sorted.
  board.occurrences.resize(starts.back());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (std::uint32_t area = 1; area <= board.indexes.size(); ++area) {
    const std::vector<IndexEntry>& entries = board.indexes[area - 1].entries;
    for (std::uint32_t position = 0; position < entries.size(); ++position) {
      const std::uint32_t comparable = entries[position].comparable;
      if (comparable != kNoName) board.occurrences[next[comparable]++] = {area, position};
    }
  }
}

BoardSnapshot LoadBoard(RunState& state) {
  BoardSnapshot board;
  RecordFile area_file = OpenAreaFile(state);
  ReadRecords<kAreaRecordSize>(area_file, board.area_read_end, [&](std::span<const std::uint8_t> record) {
    AddArea(board, DecodeAreaRecord(record).Name);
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

  if (single == 0) {
    for (std::uint32_t area : board.areas_in_use) LoadIndex(state, board, area);
  } else if (single <= board.area_names.size() && !board.area_names[single - 1].empty()) {
    // Without its own index the single area is skipped, and no other index is read.
    LoadIndex(state, board, single);
    if (board.Index(single).opened)
      for (std::uint32_t area : board.areas_in_use)
        if (area != single) LoadIndex(state, board, area);
  }
  FinishBoard(board);
  return board;
}

}  // namespace qb
