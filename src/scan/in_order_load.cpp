#include "scan/in_order_load.h"

#include <algorithm>

#include "radata/ra_files.h"
#include "radata/records.h"
#include "scan/index_reading.h"
#include "scan/name_rules.h"
#include "scan/scan.h"
#include "scan/scan_run.h"

namespace qb {

namespace {

void AddIndexRecords(InOrderLoad& load, IndexSnapshot& index, std::span<const std::uint8_t> records) {
  // Empty entries, the whole of a sparse index, take the empty name's id
  // without being looked up.
  const std::size_t first = index.names.size();
  load.names.clear();
  ForEachIndexName(records, [&](std::string_view name) {
    index.names.push_back(load.board.empty_name);
    if (!name.empty()) load.names.push_back(name);
  });
  load.ids.resize(load.names.size());
  load.board.names.InternEach(load.names, load.ids.data());
  std::size_t named = 0;
  std::size_t k = first;
  ForEachIndexName(records, [&](std::string_view name) {
    if (!name.empty()) index.names[k] = load.ids[named++];
    ++k;
  });
  index.named += static_cast<std::uint32_t>(named);
}

// Gives false when it stopped at StopRequested().
bool LoadIndex(InOrderLoad& load, std::uint32_t area) {
  if (StopRequested()) return false;
  IndexSnapshot& index = load.board.indexes[area - 1];
  index.loaded = true;
  std::optional<RecordFile> file = OpenIndexFile(load.state.BoardFiles, area);
  if (!file) return true;
  index.opened = true;
  const bool whole = ReadIndex(
      *file, index, [&](std::span<const std::uint8_t> records) { AddIndexRecords(load, index, records); });
  if (!whole) return false;
  if (NeedsComparableForms(load.state.Settings))
    for (const std::uint32_t id : index.names)
      if (id != load.board.empty_name) AddComparableForm(load.state.Settings, load.board, id);
  return true;
}

// The first index with names tells about what the others hold: room for that
// many again in each saves the pool from growing by copies. Room not used
// costs address space only, and the guess is capped far above any real board.
void ReserveForTheRest(InOrderLoad& load, std::size_t rest) {
  constexpr std::size_t kMostNamesGuessed = std::size_t{1} << 26;
  NamePool& pool = load.board.names;
  if (load.reserved || pool.Size() <= 1) return;
  load.reserved = true;
  const std::size_t names = std::min(rest * pool.Size(), kMostNamesGuessed);
  pool.Reserve(names, names / pool.Size() * pool.Bytes());
}

}  // namespace

void AddComparableForm(const ScanSettings& settings, BoardSnapshot& board, std::uint32_t id) {
  if (board.comparable_of.size() <= id) board.comparable_of.resize(board.names.Size(), kNoName);
  if (board.comparable_of[id] != kNoName) return;
  // An excluded name keeps kNoName: it is shown, never compared.
  if (!IsComparedName(settings, board.names.Name(id))) return;
  const std::string comparable = ComparableName(settings, board.names.Name(id));
  const std::uint32_t comparable_id =
      comparable == board.names.Name(id) ? id : board.names.Intern(comparable);
  // Interning may have added a name and moved the vector's storage.
  if (board.comparable_of.size() <= comparable_id) board.comparable_of.resize(board.names.Size(), kNoName);
  board.comparable_of[id] = comparable_id;
}

bool ReadInOrder(InOrderLoad& load, std::span<const std::uint32_t> areas) {
  for (std::size_t k = 0; k < areas.size(); ++k) {
    if (!LoadIndex(load, areas[k])) return false;
    ReserveForTheRest(load, areas.size() - k - 1);
  }
  return true;
}

}  // namespace qb
