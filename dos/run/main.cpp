// The run sequence: start-up, the switches, the status frame, the RA paths,
// the list's header, the walk, the footer, the end.
#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "run/options.h"
#include "run/run_end.h"
#include "run/run_state.h"
#include "runtime/far_memory.h"
#include "scan/scan.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace {
RunState run_state;
}

RunState& TheRunState() {
  return run_state;
}

extern "C" int DosMain() {
  const bool memory = TakeFarMemory();
  screen::Start();
  if (!memory) RunOutOfMemory();
  RunState& state = TheRunState();
  SetDoing("reading the command line");
  ParseOptions(state);
  SetDoing("drawing the screen");
  DrawStatusFrame(state.IgnoreExtensions, state.SingleArea != 0);
  SetDoing("reading CONFIG.RA");
  RaFiles& board = TheBoard();
  LoadRaPaths(board);
  SetDoing("writing VESTORN.LST");
  DupeList& list = TheList();
  WriteListHeader(list);
  WalkAreas(state);
  CheckAbortKeyAtWalkEnd(list.DupCount);
  SetDoing("writing VESTORN.LST");
  WriteListFooter(list);
  // The final tally, before the closing line end moves the screen up.
  ShowDupCount(list.DupCount);
  screen::ConsoleWrite("\r\n");
  // A list that lacks a skipped area is complete, but the run did not succeed.
  EndRun(EndKind::Normal, board.CannotOpenReported ? kCannotOpenStatus : 0);
}
