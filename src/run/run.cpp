#include "run/run.h"

#include "dupelist/dupe_list.h"
#include "platform/visible_text.h"
#include "radata/ra_files.h"
#include "run/options.h"
#include "run/run_end.h"
#include "run/run_state.h"
#include "scan/scan.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace qb {

namespace {

[[noreturn]] void RunSequence(RunState& state, const std::vector<std::string>& arguments) {
  ParseOptions(state, SplitCommandTail(JoinArguments(arguments)));
  DrawStatusFrame(state);
  LoadRaPaths(state);
  state.DupCount = 0;
  WriteListHeader(state);
  WalkAreas(state);
  CheckAbortKeyAtWalkEnd(state);
  WriteListFooter(state);
  state.Platform->ConsoleWrite("\r\n");
  // A list that lacks a skipped area is complete, but the run did not succeed.
  EndRun(EndKind::Normal, state.CannotOpenReported ? kCannotOpenStatus : 0);
}

}  // namespace

int RunProgram(RunState& state, const std::vector<std::string>& arguments, std::FILE* report_out) {
  RunEnd end;
  try {
    RunSequence(state, arguments);
  } catch (RunEnd& raised) {
    end = std::move(raised);
  }

  // Every end leaves the list as recorded so far; a failure to write it out
  // becomes the run's end unless the run had already failed.
  try {
    WriteListOut(state);
  } catch (RunEnd& raised) {
    if (end.kind != EndKind::Failure) end = std::move(raised);
  }

  state.Platform->Finish(end.kind == EndKind::Normal);
  if (!end.report.empty()) {
    // The line names a path from the board, which may hold control bytes.
    const std::string report = VisibleText(end.report);
    std::fwrite(report.data(), 1, report.size(), report_out);
    std::fputs("\r\n", report_out);
  }
  std::fflush(report_out);
  return end.status;
}

}  // namespace qb
