// The walk over the areas, end to end: the real program on boards written by
// the board writer, headless, its list compared byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_lines.h"
#include "process.h"

namespace {

using qb::board::Area;
using qb::board::AreaPlan;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::board::UnusedArea;
using qb::testing::Line;
using qb::testing::ListOf;
using qb::testing::ProcessResult;

struct Run {
  TempDir dir;
  ProcessResult result;
  std::string List() const { return qb::board::ReadFile(dir / "VESTORN.LST"); }
};

std::unique_ptr<Run> RunOn(const BoardPlan& plan, const std::vector<std::string>& arguments) {
  auto run = std::make_unique<Run>();
  qb::board::WriteBoard(plan, run->dir.Path());
  run->result = qb::testing::RunQuellbrand(arguments, run->dir.Path(), {"RA=" + run->dir.Path()});
  return run;
}

BoardPlan Board(std::vector<AreaPlan> areas) {
  BoardPlan plan;
  plan.areas = std::move(areas);
  return plan;
}

std::vector<AreaPlan> ThreeFoos() {
  return {Area("One", {"FOO.ZIP", "A.TXT"}), Area("Two", {"B.TXT", "FOO.ZIP"}), Area("Three", {"FOO.ZIP"})};
}

struct FinishedCase {
  const char* title;
  BoardPlan board;
  std::vector<std::string> arguments;
  std::vector<std::string> lines;
  long long tally;
};

// 65,538 slots of FILES.RA, with `names` in the areas given and every other slot unused.
BoardPlan PastSixteenBits(const std::vector<std::pair<unsigned, std::string>>& names) {
  BoardPlan plan;
  plan.areas.resize(65538);
  for (const auto& [area, name] : names) {
    if (plan.areas[area - 1].name.empty()) plan.areas[area - 1].name = "Area " + std::to_string(area);
    plan.areas[area - 1].files.push_back(name);
  }
  return plan;
}

TEST(ScanWalk, FinishedRunsListEveryMatchInOrder) {
  std::vector<AreaPlan> doubled = ThreeFoos();
  doubled[2].files = {"FOO.ZIP", "C.TXT", "FOO.ZIP"};
  // 46,341 x 46,341 matches: a tally just past 2^31. The line holds 39 fields
  // after the first area's.
  const std::vector<std::string> overflowing(46341, "X.ZIP");
  const std::vector<unsigned> full_line = [] {
    std::vector<unsigned> areas(40, 2);
    areas[0] = 1;
    return areas;
  }();
  const FinishedCase cases[] = {
      {"all areas", Board(ThreeFoos()), {}, {Line("FOO.ZIP", {1, 2, 3})}, 2},
      {"single area 2", Board(ThreeFoos()), {"/S2"}, {Line("FOO.ZIP", {2, 1, 3})}, 2},
      // (1,2) (1,3) (1,3) then (2,3) (2,3), which change nothing: first area 1 owns the line.
      {"doubled in the last area", Board(doubled), {}, {Line("FOO.ZIP", {1, 2, 3, 3})}, 3},
      {"extensions ignored",
       Board({Area("One", {"FOO.ZIP"}), Area("Two", {"FOO.ARJ"}), Area("Three", {"FOO.TXT"})}),
       {"/NOEXT"},
       {Line("FOO.ZIP", {1, 2, 3}), Line("FOO.ARJ", {2, 3})},
       3},
      {"no areas in use", Board({UnusedArea(), UnusedArea()}), {}, {}, 0},
      {"no areas at all", Board({}), {}, {}, 0},
      {"one area", Board({Area("Only", {"FOO.ZIP", "FOO.ZIP"})}), {}, {}, 0},
      {"single area naming an unused slot",
       Board({Area("One", {"X"}), UnusedArea(), Area("Three", {"X"})}),
       {"/S2"},
       {},
       0},
      {"unused slots are passed over",
       Board({UnusedArea(), Area("Two", {"X.ZIP"}), UnusedArea(), Area("Four", {"X.ZIP"})}),
       {},
       {Line("X.ZIP", {2, 4})},
       1},
      {"empty entries never match",
       Board({Area("One", {"", "A", ""}), Area("Two", {"", "", "A"})}),
       {},
       {Line("A", {1, 2})},
       1},
      {"letter case counts",
       Board({Area("One", {"FOO.ZIP", "foo.zip"}), Area("Two", {"foo.zip"})}),
       {},
       {Line("foo.zip", {1, 2})},
       1},
      // Thirteen bytes and more are compared whole: no cut at twelve.
      {"long names match whole",
       Board({Area("One", {"LONGFILENAME1.ZIP", "SAMEPREFIX_AA"}),
              Area("Two", {"LONGFILENAME2.ZIP", "SAMEPREFIX_AB", "LONGFILENAME1.ZIP"})}),
       {},
       {Line("LONGFILENAME1.ZIP", {1, 2})},
       1},
      {"a tally past 2^31",
       Board({Area("One", overflowing), Area("Two", overflowing)}),
       {},
       {Line("X.ZIP", full_line)},
       2147488281LL},
      {"area numbers past 16 bits",
       PastSixteenBits({{65537, "ZAP.ZIP"}, {65538, "ZAP.ZIP"}}),
       {},
       {Line("ZAP.ZIP", {65537, 65538})},
       1},
      {"low and high area numbers",
       PastSixteenBits({{1, "FOO.ZIP"}, {3, "FOO.ZIP"}, {65537, "FOO.ZIP"}, {65538, "FOO.ZIP"}}),
       {},
       {Line("FOO.ZIP", {1, 3, 65537, 65538})},
       3},
      // Written alike, stored differently: two names, two lines.
      {"names that differ only in a CR and a ?",
       Board({Area("1", {"A\rB.ZIP"}), Area("2", {"A\rB.ZIP"}), Area("3", {"A?B.ZIP"}),
              Area("4", {"A?B.ZIP"})}),
       {},
       {Line("A?B.ZIP", {1, 2}), Line("A?B.ZIP", {3, 4})},
       2},
      {"names that are all extension compare whole",
       Board({Area("One", {".A", ".B"}), Area("Two", {".A", ".C"}), Area("Three", {"A.B"})}),
       {"/NOEXT"},
       {Line(".A", {1, 2})},
       1},
  };
  for (const FinishedCase& c : cases) {
    SCOPED_TRACE(c.title);
    auto run = RunOn(c.board, c.arguments);
    EXPECT_EQ(run->result.exit_status, 0);
    EXPECT_EQ(run->result.standard_output, "");
    // Headless: console lines go to stderr, the closing empty one is dropped.
    EXPECT_EQ(run->result.standard_error, "");
    EXPECT_EQ(run->List(), ListOf(c.lines, c.tally));
  }
}

// The list is complete without the skipped area, but the run did not
// succeed: status 1. Which index is missing no longer decides between 0 and 1.
TEST(ScanWalk, MissingIndexOfTheScannedAreaIsSkipped) {
  std::vector<AreaPlan> areas = ThreeFoos();
  areas[0].index.missing = true;
  auto run = RunOn(Board(areas), {});
  EXPECT_EQ(run->result.exit_status, 1);
  EXPECT_EQ(run->result.standard_output, "");
  EXPECT_EQ(run->result.standard_error, "Cannot Open " + (run->dir / "Idx/FDB1.Idx") + "\n");
  EXPECT_EQ(run->List(), ListOf({Line("FOO.ZIP", {2, 3})}, 1));

  // With /S the skipped area is the whole run.
  run = RunOn(Board(areas), {"/S1"});
  EXPECT_EQ(run->result.exit_status, 1);
  EXPECT_EQ(run->result.standard_error, "Cannot Open " + (run->dir / "Idx/FDB1.Idx") + "\n");
  EXPECT_EQ(run->List(), ListOf({}, 0));

  // Every index missing: each area is skipped in turn.
  for (AreaPlan& area : areas) area.index.missing = true;
  run = RunOn(Board(areas), {});
  EXPECT_EQ(run->result.exit_status, 1);
  EXPECT_EQ(run->result.standard_error, "Cannot Open " + (run->dir / "Idx/FDB1.Idx") + "\nCannot Open " +
                                            (run->dir / "Idx/FDB2.Idx") + "\nCannot Open " +
                                            (run->dir / "Idx/FDB3.Idx") + "\n");
  EXPECT_EQ(run->List(), ListOf({}, 0));
}

TEST(ScanWalk, MissingIndexOfAComparisonAreaEndsTheRun) {
  std::vector<AreaPlan> areas = ThreeFoos();
  areas[2].index.missing = true;
  // (1,2) is recorded; loading area 3 for the next pairing fails.
  auto run = RunOn(Board(areas), {});
  EXPECT_EQ(run->result.exit_status, 1);
  EXPECT_EQ(run->result.standard_output, "");
  EXPECT_EQ(run->result.standard_error, "Cannot Open " + (run->dir / "Idx/FDB3.Idx") + "\n");
  EXPECT_EQ(run->List(), ListOf({Line("FOO.ZIP", {1, 2})}, std::nullopt));
}

TEST(ScanWalk, ShortReadsEndTheRunWithCode100) {
  {
    SCOPED_TRACE("single area beyond the last record");
    auto run = RunOn(Board(ThreeFoos()), {"/S4"});
    EXPECT_EQ(run->result.exit_status, 100);
    EXPECT_EQ(run->result.standard_output, "Runtime error 100 at reading " + (run->dir / "FILES.RA") + ".\n");
    EXPECT_EQ(run->List(), ListOf({}, std::nullopt));
  }
  {
    // The first scan reads FILES.RA to its end after its pairings (1,2) and (1,3).
    SCOPED_TRACE("FILES.RA ending in a partial record");
    BoardPlan plan = Board(ThreeFoos());
    plan.files_ra.extra = 10;
    auto run = RunOn(plan, {});
    EXPECT_EQ(run->result.exit_status, 100);
    EXPECT_EQ(run->result.standard_output, "Runtime error 100 at reading " + (run->dir / "FILES.RA") + ".\n");
    EXPECT_EQ(run->List(), ListOf({Line("FOO.ZIP", {1, 2, 3})}, std::nullopt));
  }
  {
    // Area 1 (index missing) is skipped, so the walk's own reader meets the
    // partial record after the last whole one.
    SCOPED_TRACE("FILES.RA partial, no scan with its own index");
    BoardPlan plan = Board({Area("One", {"X"}), UnusedArea()});
    plan.areas[0].index.missing = true;
    plan.files_ra.extra = 10;
    auto run = RunOn(plan, {});
    EXPECT_EQ(run->result.exit_status, 100);
    EXPECT_EQ(run->result.standard_output, "Runtime error 100 at reading " + (run->dir / "FILES.RA") + ".\n");
    EXPECT_EQ(run->result.standard_error, "Cannot Open " + (run->dir / "Idx/FDB1.Idx") + "\n");
  }
  {
    // The scanned area's own index fails in its first pairing, after the
    // entries before the partial record were compared.
    SCOPED_TRACE("own index ending in a partial record");
    std::vector<AreaPlan> areas = {Area("One", {"A", "B", "C"}), Area("Two", {"C", "B", "A"})};
    areas[0].index.extra = 5;
    auto run = RunOn(Board(areas), {});
    EXPECT_EQ(run->result.exit_status, 100);
    EXPECT_EQ(run->result.standard_output,
              "Runtime error 100 at reading " + (run->dir / "Idx/FDB1.Idx") + ".\n");
    EXPECT_EQ(run->List(), ListOf({Line("A", {1, 2}), Line("B", {1, 2}), Line("C", {1, 2})}, std::nullopt));
  }
}

}  // namespace
