#include "run/run.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>

#include "board/board_snapshot.h"
#include "board/phase_log.h"
#include "board/scan_run.h"
#include "dupelist/dupe_list.h"
#include "dupelist/list_forms.h"
#include "dupelist/machine_lists.h"
#include "platform/run_end.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "run/options.h"
#include "run/run_state.h"
#include "run/summary.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"
#include "text/program_texts.h"
#include "text/visible_text.h"
#include "walk/walk_areas.h"

namespace qb {

namespace {

// The code of running out of memory, as the DOS runtime numbered heap overflow.
constexpr int kOutOfMemory = 203;

// The list and its JSON and CSV forms go where the settings say.
void PrepareList(const RunState& state, const RunHost& host) {
  DupeList& list = host.List;
  list.Files = &host.Files;
  list.File = state.ListFile;
  list.AfterWriteOut = WriteMachineLists;
  MachineLists& lists = list.Machine;
  lists.Json = state.Json;
  lists.Csv = state.Csv;
  lists.IgnoreExtensions = state.Scan.IgnoreExtensions;
  lists.IgnoreCase = state.Scan.IgnoreCase;
  lists.SingleArea = state.Scan.SingleArea;
  lists.Earlier = state.Earlier.names.get();
}

// What a run keeps for what it prints after its end.
struct RunRecord {
  RaFiles& board;
  BoardCounts counts;
};

[[noreturn]] void RunSequence(RunState& state, const RunHost& host, std::string_view& doing, PhaseLog& phases,
                              const std::vector<std::string>& arguments, RunRecord& record,
                              std::optional<TaskTeam>& team) {
  ScreenPlatform& platform = host.Platform;
  DupeList& list = host.List;
  doing = "reading the command line";
  ParseOptions(state.Scan, SplitCommandTail(JoinArguments(arguments)));
  PrepareList(state, host);
  doing = "drawing the screen";
  DrawStatusFrame(platform, state.Scan.IgnoreExtensions, state.Scan.SingleArea != 0);
  doing = "reading CONFIG.RA";
  RaFiles& board = record.board;
  board.Files = &host.Files;
  board.Environment = state.Environment;
  board.Drives = state.Drives;
  board.ConsoleWrite = [&platform](std::string_view text) { platform.ConsoleWrite(text); };
  board.IndexNotRead = [&list](const UnreadIndex& unread) {
    NoteUnreadArea(list.Machine, unread.area, unread.path, unread.reason);
  };
  LoadRaPaths(board);
  doing = "writing VESTORN.LST";
  WriteListHeader(list);
  ScanRun scan{state.Scan, board, list, platform};
  scan.StageStarted = [&doing](std::string_view stage) { doing = stage; };
  scan.Phases = &phases;
  // The summary counts what was read.
  if (state.Summary)
    scan.BoardRead = [&](const BoardSnapshot& snapshot) { record.counts = CountBoard(state.Scan, snapshot); };
  WalkAreas(scan, team);
  record.counts.Walked = true;
  list.Team = team ? &*team : nullptr;
  CheckAbortKeyAtWalkEnd(platform, list.DupCount);
  doing = "writing VESTORN.LST";
  // The footer is added by the last write-out (FinishListOutputs), once the
  // end is known: a signal noted before it ends the run without one.
  // The final tally, before the closing line end moves the screen up.
  ShowDupCount(platform, list.DupCount);
  platform.ConsoleWrite("\r\n");
  // A list that lacks a skipped area is complete, but the run did not succeed.
  EndRun(EndKind::Normal, board.CannotOpenReported ? kCannotOpenStatus : 0);
}

// Memory ran out: a run-time failure like any other. Its report line is put
// together in room of its own, as there may be none left on the heap.
struct OutOfMemoryReport {
  char line[128];
  int length = 0;
};

RunEnd OutOfMemory(std::string_view doing, OutOfMemoryReport& report) {
  report.length = std::snprintf(report.line, sizeof report.line, "Runtime error %03d at %.*s.", kOutOfMemory,
                                static_cast<int>(std::min<std::size_t>(doing.size(), 100)), doing.data());
  return {EndKind::Failure, kOutOfMemory, {}};
}

// Once the terminal is given back: each drive that a path which could not be
// opened began with and that nothing mapped.
void WriteDriveHints(const RaFiles& board, std::FILE* out) {
  for (char drive : board.UnmappedDrives)
    std::fprintf(out, "%s: %s\n", kProgramName.data(), UnmappedDriveHint(drive, board.Drives).c_str());
  std::fflush(out);
}

// Once the terminal is given back: a status screen that the terminal cut.
void WriteClippedScreenNote(ScreenPlatform& platform, std::FILE* out) {
  const std::optional<TerminalSize> size = platform.Backend().ClippedSize();
  if (!size) return;
  std::fprintf(out,
               "%s: the terminal is %d x %d; the status screen needs %d x %d, so part of it is not shown\n",
               kProgramName.data(), size->columns, size->rows, kScreenColumns, kScreenRows);
  std::fflush(out);
}

}  // namespace

int RunProgram(RunState& state, const RunHost& host, const std::vector<std::string>& arguments,
               std::FILE* report_out, std::FILE* hint_out) {
  // What the run is doing, for the report line when memory runs out.
  std::string_view doing = "starting";
  PhaseLog phases(state.Environment);
  RunEnd end;
  OutOfMemoryReport memory_report;
  RaFiles board;
  RunRecord record{board, {}};
  // The walk's threads, once the load has started them; they make the text
  // of a long list at the last write-outs too.
  std::optional<TaskTeam> team;
  try {
    RunSequence(state, host, doing, phases, arguments, record, team);
  } catch (RunEnd& raised) {
    end = std::move(raised);
  } catch (const std::bad_alloc&) {
    end = OutOfMemory(doing, memory_report);
  } catch (const std::length_error&) {
    // A table that would outgrow its index type has run out of room the same way.
    end = OutOfMemory(doing, memory_report);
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
  // Standard output, which may be the terminal, gets its form once the
  // terminal is given back.
  const MachineLists& lists = host.List.Machine;
  const bool screen_first = lists.Json.ToStandardOutput() || lists.Csv.ToStandardOutput();
  if (screen_first) host.Platform.Finish(end.kind == EndKind::Normal);
  host.List.Team = team ? &*team : nullptr;
  const EndKind before_outputs = end.kind;
  write_out([&] { FinishListOutputs(host.List, end); });
  host.List.Team = nullptr;
  // A break noted at the last write-out is echoed as any other.
  if (end.kind == EndKind::Break && before_outputs != EndKind::Break) {
    try {
      host.Platform.ActOnSignals();
    } catch (const RunEnd&) {
    }
  }
  phases.End("write");

  if (!screen_first) host.Platform.Finish(end.kind == EndKind::Normal);
  if (memory_report.length > 0)
    std::fwrite(memory_report.line, 1, static_cast<std::size_t>(memory_report.length), report_out);
  if (!end.report.empty()) {
    // The line names a path from the board, which may hold control bytes.
    const std::string report = VisibleText(end.report);
    std::fwrite(report.data(), 1, report.size(), report_out);
  }
  // A line end of the host's text files: LF alone, on Windows too.
  if (memory_report.length > 0 || !end.report.empty()) std::fputs("\n", report_out);
  if (host.List.Created && memory_report.length == 0) {
    try {
      // Each "Cannot Open " line skipped an area, but the one that ended the run.
      record.counts.AreasSkipped = board.CannotOpenLines;
      if (end.kind == EndKind::CannotOpen && record.counts.AreasSkipped > 0) --record.counts.AreasSkipped;
      // Without --summary, --since still says when nothing was compared.
      const std::string summary =
          state.Summary ? SummaryText(host.List, record.counts, end, board.UnreadIndexes, state.Earlier)
                        : SinceText(state.Earlier, record.counts, end);
      std::fwrite(summary.data(), 1, summary.size(), report_out);
    } catch (const std::bad_alloc&) {
    }
  }
  std::fflush(report_out);
  WriteDriveHints(board, hint_out);
  WriteClippedScreenNote(host.Platform, hint_out);
  phases.End("end");
  phases.Print(stderr);
  return end.status;
}

}  // namespace qb
