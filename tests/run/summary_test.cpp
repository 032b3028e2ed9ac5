// The --summary line's counts, read right at every end: one and many, and
// what was scanned once the walk went through, however the run then ended;
// and why each area that could not be read was not, there and in the JSON.
#include "run/summary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "board_plan.h"
#include "captured_stream.h"
#include "dupelist/dupe_list.h"
#include "faulty_file_ops.h"
#include "file_helpers.h"
#include "platform/run_end.h"
#include "program_run.h"
#include "run/earlier_list.h"
#include "run/run.h"

namespace qb::testing {
namespace {

TEST(Summary, CountsReadRightAtEveryEnd) {
  const struct {
    std::uint64_t count;  // of each thing counted but the areas skipped
    std::uint64_t skipped;
    bool walked;
    RunEnd end;
    std::string line;
  } cases[] = {
      // clang-format off
      {1, 0, true, {EndKind::Normal, 0, {}},
       "quellbrand: 1 duplicate, 1 name listed, 1 area in use, 1 scanned, 0 skipped, 1 index entry read; "
       "finished, exit status 0\n"},
      {2, 1, true, {EndKind::Normal, 1, {}},
       "quellbrand: 2 duplicates, 2 names listed, 2 areas in use, 1 scanned, 1 skipped, 2 index entries read; "
       "finished, exit status 1\n"},
      {0, 0, true, {EndKind::Normal, 0, {}},
       "quellbrand: 0 duplicates, 0 names listed, 0 areas in use, 0 scanned, 0 skipped, 0 index entries read; "
       "finished, exit status 0\n"},
      // The walk went through; the end came after it.
      {1, 0, true, {EndKind::Escape, 0, {}},
       "quellbrand: 1 duplicate, 1 name listed, 1 area in use, 1 scanned, 0 skipped, 1 index entry read; "
       "stopped with ESC, exit status 0\n"},
      {20, 0, true, {EndKind::Failure, 101, {}},
       "quellbrand: 20 duplicates, 20 names listed, 20 areas in use, 20 scanned, 0 skipped, 20 index entries "
       "read; stopped by a failed file operation, exit status 101\n"},
      // A walk cut short: the areas it was to scan.
      {20, 0, false, {EndKind::Signal, 143, {}},
       "quellbrand: 20 duplicates, 20 names listed, 20 areas in use, 20 to scan, 0 skipped, 20 index entries "
       "read; stopped by a signal, exit status 143\n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DupeList list;
    list.DupCount = static_cast<std::int64_t>(c.count);
    list.Lines.assign(c.count, ListLine{"A.ZIP", 1, 0, {2}});
    const BoardCounts counts{c.count, c.count, c.count, c.skipped, c.walked};
    EXPECT_EQ(SummaryText(list, counts, c.end, {}, SinceList{}), c.line);
  }
}

// An ESC that the walk never polls for (no area has a name) is read at its
// end: every area was scanned.
TEST(Summary, AnEscapeAtTheWalksEndCountsTheAreasScanned) {
  board::TempDir board_dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {}), board::Area("Two", {}), board::Area("Three", {})};
  board::WriteBoard(plan, board_dir.Path());
  ProgramRun run(board_dir.Path(), {27});
  run.state.Summary = true;
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(
      run.report,
      "quellbrand: 0 duplicates, 0 names listed, 3 areas in use, 3 scanned, 0 skipped, 0 index entries read; "
      "stopped with ESC, exit status 0\n");
}

// Areas whose index could not be opened: the "Cannot Open " lines as they
// always were; the reason, in the system's words, on a line after the summary
// and in the JSON's "not_read" for each, the partner that ended the run too.
TEST(Summary, SaysWhyEachAreaCouldNotBeRead) {
  board::TempDir board_dir;
  board::BoardPlan plan;
  for (const char* name : {"Missing", "Folder", "Locked", "Pipe", "One", "Two", "Gone"})
    plan.areas.push_back(board::Area(name, {"A.ZIP"}));
  plan.areas[0].index.missing = true;
  plan.areas[6].index.missing = true;
  board::WriteBoard(plan, board_dir.Path());
  const auto index = [&](int area) { return board_dir / ("Idx/FDB" + std::to_string(area) + ".Idx"); };
  std::filesystem::remove(index(2));
  std::filesystem::create_directory(index(2));
  std::string pipe_reason = "Not a regular file";
#ifndef _WIN32
  std::filesystem::remove(index(4));
  ASSERT_EQ(mkfifo(index(4).c_str(), 0644), 0);
#else
  std::filesystem::remove(index(4));  // no FIFO: a missing index stands in
  pipe_reason = "No such file or directory";
#endif
  // Root may read anything: the denial is the system's answer, given by the test.
  FaultyFileOps files;
  files.FailNth(FileCall::Open, 1, EACCES, "Idx/FDB3.Idx");

  ProgramRun run(board_dir.Path());
  run.state.Summary = true;
  const std::string json_path = run.list_dir / "out.json";
  run.state.Json = {json_path, OutputFileForPath(json_path)};
  CapturedStream report;
  EXPECT_EQ(RunProgram(run.state, {files, run.platform, run.list}, {}, report.Stream()), 1);
  std::string printed;
  report.ReadInto(printed);

  // Areas 1 to 4 are skipped in turn; area 5 pairs with 6 and then stops at 7.
  const int unread[] = {1, 2, 3, 4, 7};
  const std::string reasons[] = {"No such file or directory", "Is a directory", "Permission denied",
                                 pipe_reason, "No such file or directory"};
  std::string cannot_open, lines;
  nlohmann::json not_read = nlohmann::json::array();
  for (std::size_t k = 0; k < std::size(unread); ++k) {
    cannot_open += "Cannot Open " + index(unread[k]) + "\r\n";
    lines +=
        "area " + std::to_string(unread[k]) + " not read: " + index(unread[k]) + ": " + reasons[k] + "\n";
    not_read.push_back({{"number", unread[k]}, {"path", index(unread[k])}, {"reason", reasons[k]}});
  }
  EXPECT_EQ(run.recording->console_text, cannot_open);
  EXPECT_EQ(
      printed,
      "quellbrand: 1 duplicate, 1 name listed, 7 areas in use, 7 to scan, 4 skipped, 2 index entries read; "
      "stopped at a file it cannot open, exit status 1\n" +
          lines);
  const nlohmann::json json = nlohmann::json::parse(board::ReadFile(json_path));
  EXPECT_EQ(json["not_read"], not_read);
  EXPECT_EQ(json["skipped"].size(), 4u);
}

}  // namespace
}  // namespace qb::testing
