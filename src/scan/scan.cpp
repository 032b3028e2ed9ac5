#include "scan/scan.h"

#include <optional>

#include "platform/tasks.h"
#include "scan/area_scan.h"
#include "scan/board_load.h"
#include "scan/board_snapshot.h"
#include "scan/scan_run.h"
#include "screen/status_display.h"

namespace qb {

void WalkSnapshot(ScanRun& state, const BoardSnapshot& board) {
  ScanContext context(state, board);
  ScanDisplay& display = context.display;
  const auto scan = [&](std::uint32_t area) {
    display.Flush();
    ShowAreaLabel(state.Platform, area, board.AreaName(area));
    ScanArea(context, area);
  };

  if (const std::uint32_t single = state.Settings.SingleArea; single != 0) {
    // The walk's reader reads just this one record.
    if (single > board.area_names.size()) {
      display.Flush();
      throw RunEnd(board.area_read_end ? *board.area_read_end : *board.single_area_end);
    }
    if (!board.AreaName(single).empty()) scan(single);
  } else {
    for (std::uint32_t area : board.areas_in_use) scan(area);
    // The walk's reader meets a failed read after the last whole record.
    if (board.area_read_end) {
      display.Flush();
      throw RunEnd(*board.area_read_end);
    }
  }
  display.Flush();
  if (board.area_close_end) throw RunEnd(*board.area_close_end);
}

void WalkAreas(ScanRun& state) {
  if (state.Doing) *state.Doing = "reading the board";
  // Started once FILES.RA is read, and kept beyond the loading.
  std::optional<TaskTeam> team;
  const BoardSnapshot board = LoadBoard(state, team);
  if (state.Doing) *state.Doing = "scanning the areas";
  WalkSnapshot(state, board);
}

}  // namespace qb
