// The screen's tally field agrees with the list's tally at the end of a run:
// at a normal end (written before the closing line end scrolls the screen) and
// at an ESC end.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "board_plan.h"
#include "file_helpers.h"
#include "program_run.h"

namespace qb::testing {
namespace {

struct Ended {
  int status = -1;
  std::int64_t tally = -1;
  std::string tally_field;  // what stands where the tally field is at the end
};

Ended RunWithKeys(const std::string& board_dir, std::deque<int> keys, int tally_row) {
  ProgramRun run(board_dir, std::move(keys));
  Ended ended;
  ended.status = run.Run();
  ended.tally = run.list.DupCount;
  for (int column = 26; column <= 80; ++column) {
    const char c = static_cast<char>(run.platform.Screen().At(tally_row, column).character);
    if (c == ' ') break;
    ended.tally_field += c;
  }
  return ended;
}

TEST(FinalTally, TheScreenShowsTheListsTallyAtTheEnd) {
  board::TempDir board_dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {"FOO.ZIP", "BAR.ZIP"}), board::Area("Two", {"FOO.ZIP", "BAR.ZIP"}),
                board::Area("Three", {"FOO.ZIP"})};
  board::WriteBoard(plan, board_dir.Path());

  // The closing line end moves the screen up one row: the field is on row 13.
  const Ended normal = RunWithKeys(board_dir.Path(), {}, 13);
  EXPECT_EQ(normal.status, 0);
  EXPECT_EQ(normal.tally, 3);
  EXPECT_EQ(normal.tally_field, "3");

  // ESC at the first key poll: whatever the tally is by then, the field shows it.
  const Ended escaped = RunWithKeys(board_dir.Path(), {27}, 14);
  EXPECT_EQ(escaped.status, 0);
  EXPECT_EQ(escaped.tally_field, std::to_string(escaped.tally));
}

TEST(FinalTally, ZeroWhenNothingWasFound) {
  board::TempDir board_dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {"FOO.ZIP"}), board::Area("Two", {"BAR.ZIP"})};
  board::WriteBoard(plan, board_dir.Path());
  EXPECT_EQ(RunWithKeys(board_dir.Path(), {}, 13).tally_field, "0");
  EXPECT_EQ(RunWithKeys(board_dir.Path(), {27}, 14).tally_field, "0");
}

}  // namespace
}  // namespace qb::testing
