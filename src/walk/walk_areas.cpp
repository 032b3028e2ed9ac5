// The walk over the board: loaded once, then its areas a chunk at a time,
// each chunk counted on the team's threads while the main thread enters the
// one before it in the list (match_counting.h, area_scan.h).
#include "walk/walk_areas.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/phase_log.h"
#include "board/scan_run.h"
#include "dupelist/dupe_list.h"
#include "platform/exit_memory.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "screen/status_display.h"
#include "walk/area_scan.h"
#include "walk/match_counting.h"

namespace qb {

namespace {

// The areas counted at once, before their steps are entered: enough to share
// out over the threads (some thousands of shared entries each), few enough
// that their counts stay small beside the board, and in the cache where the
// threads are few.
constexpr std::size_t kAreasAChunk = 256;
constexpr std::size_t kEntriesAThread = std::size_t{1} << 12;
constexpr std::size_t kEntriesAChunk = std::size_t{1} << 16;

// The counts of one chunk of areas, areas[first, end).
struct CountedChunk {
  std::size_t first = 0;
  std::size_t end = 0;
  std::vector<AreaCount> counts;  // by area - first; kept from chunk to chunk, so is their room
};

// The chunk of `areas` that begins at `first`.
std::size_t ChunkEnd(const BoardSnapshot& board, std::span<const AreaNumber> areas, std::size_t first,
                     unsigned threads) {
  const std::size_t most_entries = std::min(kEntriesAChunk, kEntriesAThread * threads);
  std::size_t end = first;
  for (std::size_t entries = 0; end < areas.size() && end - first < kAreasAChunk && entries < most_entries;)
    entries += board.Index(areas[end++]).shared.size();
  return end;
}

// A walk's chunks of areas, each counted on the team. Two take turns: while
// this thread enters the steps of chunk k in the list, the team's other
// threads count chunk k + 1 into the other, so that all the counting but the
// first chunk's goes on beside the entering.
class ChunksCountedAhead {
 public:
  ChunksCountedAhead(const BoardSnapshot& board, std::span<const AreaNumber> areas, bool single_area,
                     bool every_match, TaskTeam& team);
  // The next chunk, counted (this thread counts what the team has not begun
  // of it), after starting the count of the one after it; null after the
  // last. The chunk stays as it is until the next call.
  CountedChunk* Next();

 private:
  void StartCounting(CountedChunk& chunk);

  const BoardSnapshot& board_;
  std::span<const AreaNumber> areas_;
  bool single_area_;
  bool every_match_;
  unsigned threads_;
  std::vector<CountScratch> scratches_;  // by worker
  CountedChunk chunks_[2];
  std::size_t counting_ = 0;  // chunks_[counting_] is being counted, or empty after the last
  Task task_;
  // Last, so that it waits for the tasks before what they use goes.
  TasksAhead ahead_;
};

ChunksCountedAhead::ChunksCountedAhead(const BoardSnapshot& board, std::span<const AreaNumber> areas,
                                       bool single_area, bool every_match, TaskTeam& team)
    : board_(board),
      areas_(areas),
      single_area_(single_area),
      every_match_(every_match),
      threads_(team.Threads()),
      scratches_(team.Threads(), CountScratch(board)),
      ahead_(team) {
  chunks_[0].end = ChunkEnd(board, areas, 0, threads_);
  if (chunks_[0].end != 0) StartCounting(chunks_[0]);
}

void ChunksCountedAhead::StartCounting(CountedChunk& chunk) {
  chunk.counts.resize(std::max(chunk.counts.size(), chunk.end - chunk.first));
  task_ = [this, &chunk](std::size_t k, unsigned worker) {
    // An area whose index did not open is skipped: nothing to count.
    const AreaNumber area = areas_[chunk.first + k];
    if (board_.Index(area).opened)
      CountArea(board_, area, single_area_, every_match_, scratches_[worker], chunk.counts[k]);
  };
  ahead_.Start(chunk.end - chunk.first, task_);
}

CountedChunk* ChunksCountedAhead::Next() {
  CountedChunk& counted = chunks_[counting_];
  if (counted.first == counted.end) return nullptr;
  ahead_.Join();
  counting_ = 1 - counting_;
  CountedChunk& following = chunks_[counting_];
  following.first = counted.end;
  following.end = ChunkEnd(board_, areas_, following.first, threads_);
  if (following.first < following.end) StartCounting(following);
  return &counted;
}

// Enters the steps of a chunk's scans in the list, area by area, each after
// its label.
void EnterChunk(ScanContext& context, std::span<const AreaNumber> areas, CountedChunk& chunk) {
  for (std::size_t k = chunk.first; k < chunk.end; ++k) {
    context.replay.Flush();
    ShowAreaLabel(context.state.Platform, areas[k].value, context.board.AreaName(areas[k]));
    ScanArea(context, areas[k], chunk.counts[k - chunk.first]);
  }
}

// Scans `areas` in turn, a chunk of them at a time.
void ScanAreas(ScanContext& context, std::span<const AreaNumber> areas, TaskTeam& team) {
  const ScanRun& state = context.state;
  ChunksCountedAhead chunks(context.board, areas, state.Settings.SingleArea != 0,
                            state.List.Machine.Enabled(), team);
  while (CountedChunk* chunk = chunks.Next()) EnterChunk(context, areas, *chunk);
}

// Room in the list for the lines a walk makes, so that it is never copied as
// it grows; only a hint.
void ReserveLines(DupeList& list, std::uint64_t lines) {
  try {
    list.Lines.reserve(list.Lines.size() + static_cast<std::size_t>(lines));
  } catch (const std::exception&) {
  }
}

}  // namespace

void WalkSnapshot(ScanRun& state, const BoardSnapshot& board, TaskTeam& team) {
  ScanContext context(state, board);
  ScreenReplay& display = context.replay;
  if (const AreaNumber single = SingleAreaOf(state.Settings); !single.IsNone()) {
    // The walk's reader reads just this one record.
    if (single.value > board.area_names.size()) {
      display.Flush();
      throw RunEnd(board.area_read_end ? *board.area_read_end : *board.single_area_end);
    }
    if (!board.AreaName(single).empty()) ScanAreas(context, std::span<const AreaNumber>(&single, 1), team);
  } else {
    ReserveLines(state.List, board.listed_names);
    ScanAreas(context, board.areas_in_use, team);
    // The walk's reader meets a failed read after the last whole record.
    if (board.area_read_end) {
      display.Flush();
      throw RunEnd(*board.area_read_end);
    }
  }
  display.Flush();
  if (board.area_close_end) throw RunEnd(*board.area_close_end);
}

void WalkSnapshot(ScanRun& state, const BoardSnapshot& board) {
  TaskTeam alone(1);
  WalkSnapshot(state, board, alone);
}

void WalkAreas(ScanRun& state, std::optional<TaskTeam>& team) {
  if (state.StageStarted) state.StageStarted("reading the board");
  auto board = std::make_unique<BoardSnapshot>(LoadBoard(state, team));
  if (state.BoardRead) state.BoardRead(*board);
  if (state.StageStarted) state.StageStarted("scanning the areas");
  // However the walk ends, the snapshot is left for the end of the process.
  try {
    WalkSnapshot(state, *board, *team);
  } catch (...) {
    KeepUntilExit(std::move(board));
    throw;
  }
  KeepUntilExit(std::move(board));
  if (state.Phases) state.Phases->End("walk");
}

void WalkAreas(ScanRun& state) {
  std::optional<TaskTeam> team;
  WalkAreas(state, team);
}

}  // namespace qb
