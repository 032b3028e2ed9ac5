#include "scan/scan.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dupelist/dupe_list.h"
#include "platform/exit_memory.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "scan/area_scan.h"
#include "scan/board_load.h"
#include "scan/board_snapshot.h"
#include "scan/match_counting.h"
#include "scan/phase_log.h"
#include "scan/scan_run.h"
#include "screen/status_display.h"

namespace qb {

namespace {

// The areas counted at once, before their steps are entered: enough to share
// out over the threads, few enough that their counts stay small beside the
// board.
constexpr std::size_t kAreasAChunk = 256;
constexpr std::size_t kEntriesAChunk = std::size_t{1} << 16;

// Scans `areas` in turn, each counted on the team's threads with the chunk of
// areas it belongs to before its scan enters the steps.
void ScanAreas(ScanContext& context, std::span<const std::uint32_t> areas, TaskTeam& team) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const bool single_area = state.Settings.SingleArea != 0;
  const bool every_match = state.List.Machine.Enabled();
  std::vector<CountingRoom> rooms(team.Threads(), CountingRoom(board));
  std::vector<AreaCount> counts;
  for (std::size_t first = 0; first < areas.size();) {
    std::size_t end = first;
    for (std::size_t entries = 0;
         end < areas.size() && end - first < kAreasAChunk && entries < kEntriesAChunk;)
      entries += board.Index(areas[end++]).shared.size();
    if (counts.size() < end - first) counts.resize(end - first);
    team.Run(end - first, [&](std::size_t k, unsigned worker) {
      // An area whose index did not open is skipped: nothing to count.
      counts[k] = {};
      if (board.Index(areas[first + k]).opened)
        CountArea(board, areas[first + k], single_area, every_match, rooms[worker], counts[k]);
    });
    for (std::size_t k = first; k < end; ++k) {
      context.replay.Flush();
      ShowAreaLabel(state.Platform, areas[k], board.AreaName(areas[k]));
      ScanArea(context, areas[k], counts[k - first]);
    }
    first = end;
  }
}

}  // namespace

void WalkSnapshot(ScanRun& state, const BoardSnapshot& board, TaskTeam& team) {
  ScanContext context(state, board);
  ScreenReplay& display = context.replay;
  if (const std::uint32_t single = state.Settings.SingleArea; single != 0) {
    // The walk's reader reads just this one record.
    if (single > board.area_names.size()) {
      display.Flush();
      throw RunEnd(board.area_read_end ? *board.area_read_end : *board.single_area_end);
    }
    if (!board.AreaName(single).empty()) ScanAreas(context, std::span<const std::uint32_t>(&single, 1), team);
  } else {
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
  if (state.Doing) *state.Doing = "reading the board";
  auto board = std::make_unique<BoardSnapshot>(LoadBoard(state, team));
  if (state.BoardRead) state.BoardRead(*board);
  if (state.Doing) *state.Doing = "scanning the areas";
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
