#include "run/run.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "dupelist/dupe_list.h"
#include "dupelist/machine_lists.h"
#include "platform/visible_text.h"
#include "radata/ra_files.h"
#include "run/options.h"
#include "platform/run_end.h"
#include "run/run_state.h"
#include "scan/scan.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace qb {

namespace {

// The code of running out of memory, as the DOS runtime numbered heap overflow.
constexpr int kOutOfMemory = 203;

[[noreturn]] void RunSequence(RunState& state, const std::vector<std::string>& arguments) {
  state.Doing = "reading the command line";
  ParseOptions(state, SplitCommandTail(JoinArguments(arguments)));
  state.Doing = "drawing the screen";
  DrawStatusFrame(state);
  state.Doing = "reading CONFIG.RA";
  LoadRaPaths(state);
  state.DupCount = 0;
  state.Doing = "writing VESTORN.LST";
  WriteListHeader(state);
  WalkAreas(state);
  CheckAbortKeyAtWalkEnd(state);
  state.Doing = "writing VESTORN.LST";
  WriteListFooter(state);
  // The final tally, before the closing line end moves the screen up.
  ShowDupCount(state, state.DupCount);
  state.Platform->ConsoleWrite("\r\n");
  // A list that lacks a skipped area is complete, but the run did not succeed.
  EndRun(EndKind::Normal, state.CannotOpenReported ? kCannotOpenStatus : 0);
}

// Memory ran out: a run-time failure like any other. Its report line is put
// together in room of its own, as there may be none left on the heap.
struct OutOfMemoryReport {
  char line[128];
  int length = 0;
};

RunEnd OutOfMemory(const RunState& state, OutOfMemoryReport& report) {
  report.length =
      std::snprintf(report.line, sizeof report.line, "Runtime error %03d at %.*s.", kOutOfMemory,
                    static_cast<int>(std::min<std::size_t>(state.Doing.size(), 100)), state.Doing.data());
  return {EndKind::Failure, kOutOfMemory, {}};
}

}  // namespace

int RunProgram(RunState& state, const std::vector<std::string>& arguments, std::FILE* report_out) {
  RunEnd end;
  OutOfMemoryReport memory_report;
  try {
    RunSequence(state, arguments);
  } catch (RunEnd& raised) {
    end = std::move(raised);
  } catch (const std::bad_alloc&) {
    end = OutOfMemory(state, memory_report);
  } catch (const std::length_error&) {
    // A table that would outgrow its index type has run out of room the same way.
    end = OutOfMemory(state, memory_report);
  }

  // Every end leaves the list, and its JSON and CSV forms, as recorded so far;
  // a failure to write them out becomes the run's end unless the run had
  // already failed. Out of memory, what is on disk stays the last written.
  const auto write_out = [&](auto write) {
    try {
      write();
    } catch (RunEnd& raised) {
      if (end.kind != EndKind::Failure) end = std::move(raised);
    } catch (const std::bad_alloc&) {
    }
  };
  write_out([&] { WriteListOut(state); });
  write_out([&] { FinishMachineLists(state, end); });

  state.Platform->Finish(end.kind == EndKind::Normal);
  // Standard output gets its list once the terminal is given back.
  write_out([&] { WriteMachineListsToStandardOutput(state, end); });
  if (memory_report.length > 0)
    std::fwrite(memory_report.line, 1, static_cast<std::size_t>(memory_report.length), report_out);
  if (!end.report.empty()) {
    // The line names a path from the board, which may hold control bytes.
    const std::string report = VisibleText(end.report);
    std::fwrite(report.data(), 1, report.size(), report_out);
  }
  if (memory_report.length > 0 || !end.report.empty()) std::fputs("\r\n", report_out);
  std::fflush(report_out);
  return end.status;
}

}  // namespace qb
