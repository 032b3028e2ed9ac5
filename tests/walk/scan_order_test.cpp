// The order of the matches and of the status display, in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "in_process_run.h"
#include "walk/walk_areas.h"

namespace {

using qb::board::Area;
using qb::board::AreaPlan;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::board::UnusedArea;
using qb::testing::InProcessRun;
using qb::testing::Line;

// A walk with its loader's team, as a run makes it.
void WalkOnItsOwnTeam(qb::ScanRun& state) {
  qb::WalkAreas(state);
}

BoardPlan Board(std::vector<AreaPlan> areas) {
  BoardPlan plan;
  plan.areas = std::move(areas);
  return plan;
}

struct OrderCase {
  const char* title;
  BoardPlan board;
  std::uint16_t single_area;
  bool ignore_extensions;
  std::vector<std::string> lines;
  int tally;
};

TEST(ScanOrder, MatchesComeByPartnerThenCurrentEntryThenTableEntry) {
  const OrderCase cases[] = {
      // Partner first: B's match with area 2 comes before A's with area 3.
      {"partner before entry",
       Board({Area("One", {"A", "B"}), Area("Two", {"B"}), Area("Three", {"A"})}),
       0,
       false,
       {Line("B", {1, 2}), Line("A", {1, 3})},
       2},
      // Within a partner, by current entry.
      {"entry order within a partner",
       Board({Area("One", {"B", "A"}), Area("Two", {"A", "B"})}),
       0,
       false,
       {Line("B", {1, 2}), Line("A", {1, 2})},
       2},
      // The lower area supplies the line; the later pair (5,7) changes nothing.
      {"every pair once, from its lower area",
       Board({UnusedArea(), UnusedArea(), Area("3", {"X"}), UnusedArea(), Area("5", {"X"}), UnusedArea(),
              Area("7", {"X"})}),
       0,
       false,
       {Line("X", {3, 5, 7})},
       2},
      {"single area in the middle",
       Board({Area("1", {"X"}), Area("2", {"X"}), Area("3", {"X"})}),
       2,
       false,
       {Line("X", {2, 1, 3})},
       2},
      // A name twice in the scanned area: each occurrence is its own current entry.
      {"twice in the scanned area",
       Board({Area("1", {"X", "X"}), Area("2", {"X"})}),
       0,
       false,
       {Line("X", {1, 2, 2})},
       2},
      {"twice within one area only", Board({Area("1", {"X", "X"}), Area("2", {"Y"})}), 0, false, {}, 0},
      {"without extensions, the stored name",
       Board({Area("1", {"FOO.ZIP", "FOO"}), Area("2", {"FOO.TAR.GZ"})}),
       0,
       true,
       {Line("FOO.ZIP", {1, 2}), Line("FOO", {1, 2})},
       2},
      // The worked example atop src/walk/walk_areas.h.
      {"the walk's worked example",
       Board({Area("1", {"A.ZIP", "B.ZIP"}), Area("2", {"B.ZIP", "B.ZIP"}), Area("3", {"A.ZIP", "B.ZIP"})}),
       0,
       false,
       {Line("B.ZIP", {1, 2, 2, 3}), Line("A.ZIP", {1, 3})},
       4},
      {"two dot-names differ without extensions",
       Board({Area("1", {".A"}), Area("2", {".B"})}),
       0,
       true,
       {},
       0},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir board_dir;
    qb::board::WriteBoard(c.board, board_dir.Path());
    InProcessRun run(board_dir.Path());
    run.settings.SingleArea = c.single_area;
    run.settings.IgnoreExtensions = c.ignore_extensions;
    const qb::RunEnd end = run.RunWalk(WalkOnItsOwnTeam);
    EXPECT_EQ(end.kind, qb::EndKind::Normal) << end.report;
    EXPECT_EQ(run.DataLines(), c.lines);
    EXPECT_EQ(run.list.DupCount, c.tally);
  }
}

TEST(ScanOrder, ComparisonAreasOfAnySizeAreComparedWhole) {
  std::vector<std::string> many;
  for (int k = 0; k < 4500; ++k) many.push_back("F" + std::to_string(k) + ".ZIP");
  many.push_back("LAST.ZIP");
  TempDir board_dir;
  qb::board::WriteBoard(Board({Area("1", {"LAST.ZIP", "F4499.ZIP"}), Area("2", many)}), board_dir.Path());
  InProcessRun run(board_dir.Path());
  EXPECT_EQ(run.RunWalk(WalkOnItsOwnTeam).kind, qb::EndKind::Normal);
  EXPECT_EQ(run.DataLines(), (std::vector<std::string>{Line("LAST.ZIP", {1, 2}), Line("F4499.ZIP", {1, 2})}));
}

TEST(ScanOrder, ScreenShowsTheLastEntryAndPartnerOfTheWalk) {
  TempDir board_dir;
  qb::board::WriteBoard(
      Board({Area("Uploads", {"A", "B", "C"}), Area("Games", {"A", "Z"}), Area("Misc", {})}),
      board_dir.Path());
  InProcessRun run(board_dir.Path());
  ASSERT_EQ(run.RunWalk(WalkOnItsOwnTeam).kind, qb::EndKind::Normal);
  // The last pairing is (2,3): its last current entry is Z.
  EXPECT_EQ(run.Row(8).substr(25, 9), "3) Misc  ");
  EXPECT_EQ(run.Row(10).substr(25), "Z" + std::string(54, ' '));
  EXPECT_EQ(run.Row(12).substr(25, 6), "Misc  ");
  // Shown before the one match was recorded.
  EXPECT_EQ(run.Row(14).substr(25, 2), "0 ");
}

}  // namespace
