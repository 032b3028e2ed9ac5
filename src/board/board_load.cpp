#include "board/board_load.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <utility>
#include <vector>

#include "board/name_rules.h"
#include "board/phase_log.h"
#include "board/scan_run.h"
#include "board/threaded_load.h"
#include "platform/signals.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata/record_runs.h"
#include "screen/screen_platform.h"
#include "text/text.h"

namespace qb {

namespace {

void ReadAreaFile(ScanRun& state, BoardSnapshot& board) {
  RecordFile area_file = OpenAreaFile(state.BoardFiles);
  bool stopped = false;
  ReadAreaRecords(area_file, board.area_read_end, [&](std::span<const std::uint8_t> records) {
    if (StopRequested()) {
      stopped = true;
      return false;
    }
    ForEachAreaName(records, [&](std::string_view name) {
      const AreaNumber number{static_cast<std::uint32_t>(board.area_names.size() + 1)};
      AddArea(board, AreaNameForRun(state, number, std::string(name)));
    });
    return true;
  });
  if (stopped) state.Platform.ActOnSignals();

  const std::uint32_t single = state.Settings.SingleArea;
  if (single != 0 && single > board.area_names.size() && !board.area_read_end) {
    // Past a clean end, let the reader itself tell how the read fails.
    try {
      ReadAreaRecordAt(area_file, single - 1);
      // The file grew since it was read; the run keeps the picture it has.
      FailFileOperation(kShortRead, "reading", area_file.Path());
    } catch (RunEnd& end) {
      board.single_area_end = std::move(end);
    }
  }
  CloseRecorded(area_file, board.area_read_end, board.area_close_end);
}

// Calls read(areas) for the indexes the walk needs, in the order a walk
// would first read them: every area in use, or with /S the single area and,
// only when its index opens, every other. Stops at the first call that gives
// false.
template <typename Read>
bool ReadNeededIndexes(const ScanRun& state, const BoardSnapshot& board, Read read) {
  const AreaNumber single{state.Settings.SingleArea};
  if (single.value == 0) return read(std::span<const AreaNumber>(board.areas_in_use));
  if (single.value > board.area_names.size() || board.AreaName(single).empty()) return true;
  // Without its own index the single area is skipped, and no other index is read.
  if (!read(std::span<const AreaNumber>(&single, 1))) return false;
  if (!board.Index(single).opened) return true;
  std::vector<AreaNumber> others;
  for (const AreaNumber area : board.areas_in_use)
    if (area != single) others.push_back(area);
  return read(std::span<const AreaNumber>(others));
}

// The threads stopped at a pending signal: the run ends with it now.
void ActOnStop(ScanRun& state) {
  if (StopRequested()) state.Platform.ActOnSignals();
}

// Where NeedsComparableForms: the comparable form of stored name `id`,
// interned and kept in comparable_of unless it already is (an excluded name
// keeps none).
void AddComparableForm(const ScanSettings& settings, BoardSnapshot& board, NameId id) {
  if (board.comparable_of.size() <= id.value) board.comparable_of.resize(board.names.Size(), NameId::None());
  if (!board.comparable_of[id.value].IsNone()) return;
  if (!IsComparedName(settings, board.names.Name(id))) return;
  const std::string comparable = ComparableName(settings, board.names.Name(id));
  const NameId comparable_id = comparable == board.names.Name(id) ? id : board.names.Intern(comparable);
  // Interning may have added a name and moved the vector's storage.
  if (board.comparable_of.size() <= comparable_id.value)
    board.comparable_of.resize(board.names.Size(), NameId::None());
  board.comparable_of[id.value] = comparable_id;
}

// The threads QUELLBRAND_THREADS asks for: 0 when it is unset or asks for no
// number from 1 to kMostLoadThreads.
unsigned AskedThreads(const char* const* environment) {
  const std::string value = EnvValue("QUELLBRAND_THREADS", environment);
  unsigned threads = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
  const bool number = error == std::errc() && end == value.data() + value.size();
  return number && threads >= 1 && threads <= kMostLoadThreads ? threads : 0;
}

}  // namespace

bool ThreadsSettingIsValid(const char* const* environment) {
  return EnvironmentEntry(environment, "QUELLBRAND_THREADS") == nullptr || AskedThreads(environment) != 0;
}

unsigned LoadThreads(const char* const* environment, std::size_t areas, unsigned processors) {
  if (const unsigned asked = AskedThreads(environment); asked != 0) return asked;
  unsigned threads =
      std::min({processors, kDefaultLoadThreads,
                static_cast<unsigned>(std::min<std::size_t>(areas / kIndexesAThread, kDefaultLoadThreads))});
  return threads >= kLeastLoadThreads ? threads : 1;
}

void AddArea(BoardSnapshot& board, std::string name) {
  if (!name.empty()) board.areas_in_use.push_back({static_cast<std::uint32_t>(board.area_names.size() + 1)});
  board.area_names.push_back(std::move(name));
  board.indexes.emplace_back();
}

void AddIndexEntry(const ScanSettings& settings, BoardSnapshot& board, IndexSnapshot& index,
                   std::string_view name) {
  const NameId id = board.names.Intern(name);
  if (!name.empty()) {
    if (NeedsComparableForms(settings)) AddComparableForm(settings, board, id);
    ++index.named;
  }
  index.names.push_back(id);
}

BoardSnapshot LoadBoard(ScanRun& state, std::optional<TaskTeam>& team) {
  BoardSnapshot board;
  ReadAreaFile(state, board);
  if (!team)
    team.emplace(LoadThreads(state.BoardFiles.Environment, board.areas_in_use.size(), AvailableProcessors()));
  ThreadedLoad load(state, board, *team);
  if (!ReadNeededIndexes(state, board,
                         [&](std::span<const AreaNumber> areas) { return ReadOnThreads(load, areas); }))
    ActOnStop(state);
  if (state.Phases) state.Phases->End("read");
  if (!NumberNames(load)) ActOnStop(state);
  if (state.Phases) state.Phases->End("number");
  FinishBoard(board, *team);
  ActOnStop(state);
  if (state.Phases) state.Phases->End("finish");
  return board;
}

}  // namespace qb
