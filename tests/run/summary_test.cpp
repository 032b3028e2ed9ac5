// The --summary line's counts, read right at every end: one and many, and
// what was scanned once the walk went through, however the run then ended.
#include "run/summary.h"

#include <gtest/gtest.h>

#include <string>

#include "board_plan.h"
#include "dupelist/dupe_list.h"
#include "file_helpers.h"
#include "platform/run_end.h"
#include "program_run.h"
#include "run/earlier_list.h"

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
    EXPECT_EQ(SummaryText(list, counts, c.end, SinceList{}), c.line);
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

}  // namespace
}  // namespace qb::testing
