#include "scan/scan.h"

#include "scan/area_scan.h"
#include "scan/board_snapshot.h"
#include "scan/phase_log.h"
#include "scan/scan_run.h"
#include "screen/status_display.h"
#include "text/text.h"
#include "text/wildcard.h"

namespace qb {

std::string ComparableName(const ScanSettings& settings, std::string_view name) {
  std::string comparable(name);
  if (settings.IgnoreExtensions) {
    // A name that is all extension (".A") would compare as empty; it compares whole.
    std::string base = BaseNamePart(name);
    if (!base.empty()) comparable = std::move(base);
  }
  if (settings.IgnoreCase) comparable = UpperAscii(comparable);
  return comparable;
}

void WalkSnapshot(ScanRun& state, const BoardSnapshot& board) {
  ScanContext context(state, board);
  ScreenReplay& display = context.replay;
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
  const BoardSnapshot board = LoadBoard(state);
  if (state.Phases) state.Phases->End("load");
  if (state.Doing) *state.Doing = "scanning the areas";
  WalkSnapshot(state, board);
  if (state.Phases) state.Phases->End("walk");
}

}  // namespace qb
