// The real program loads the board on several threads: on a board with a
// missing index, a partial index and a partial FILES.RA, every run gives the
// same console lines, report line, exit status and list for 1, 2 and 8
// threads, and the failures surface where the walk meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "process.h"

namespace qb::testing {
namespace {

struct Outcome {
  ProcessResult result;
  std::string list;
};

Outcome RunWithThreads(const std::string& board_dir, const std::vector<std::string>& arguments,
                       unsigned threads) {
  board::TempDir run_dir;
  Outcome outcome;
  outcome.result = RunQuellbrand(arguments, run_dir.Path(),
                                 {"RA=" + board_dir, "QUELLBRAND_THREADS=" + std::to_string(threads)});
  if (FileExists(run_dir / "VESTORN.LST")) outcome.list = board::ReadFile(run_dir / "VESTORN.LST");
  return outcome;
}

TEST(LoadThreads, ADamagedBoardEndsTheSameWayOnAnyNumberOfThreads) {
  struct Damaged {
    const char* title;
    void (*damage)(board::BoardPlan&);
    std::vector<std::string> arguments;
    int status;  // -1: any
  };
  // Area 1's index is missing (skipped with its line), area 5's ends in a
  // partial record (code 100 once a scan reaches it); FILES.RA ends in a
  // partial record too, met by the walk after the last area.
  const auto all_three = [](board::BoardPlan& s) {
    s.areas[0].index.missing = true;
    s.areas[4].index.extra = 9;
    s.files_ra.extra = 5;
  };
  const Damaged cases[] = {
      {"all three", all_three, {}, 100},
      {"all three, /NOEXT", all_three, {"/NOEXT"}, 100},
      {"all three, /S 3", all_three, {"/S3"}, -1},
      {"a missing comparison index", [](board::BoardPlan& s) { s.areas[6].index.missing = true; }, {}, 1},
      {"a partial FILES.RA alone", [](board::BoardPlan& s) { s.files_ra.extra = 5; }, {}, 100},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.title);
    board::TempDir board_dir;
    board::BoardPlan plan = board::GenerateBoard({.areas = 12, .names = 60, .dupes = 0.3, .seed = 5});
    c.damage(plan);
    board::WriteBoard(plan, board_dir.Path());
    const Outcome one = RunWithThreads(board_dir.Path(), c.arguments, 1);
    if (c.status >= 0) {
      EXPECT_EQ(one.result.exit_status, c.status) << one.result.standard_output << one.result.standard_error;
    }
    for (unsigned threads : {2u, 8u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Outcome many = RunWithThreads(board_dir.Path(), c.arguments, threads);
      EXPECT_EQ(many.result.exit_status, one.result.exit_status);
      EXPECT_EQ(many.result.standard_output, one.result.standard_output);  // the report line
      EXPECT_EQ(many.result.standard_error, one.result.standard_error);    // headless: the console lines
      EXPECT_EQ(many.list, one.list);
    }
  }
}

// A QUELLBRAND_THREADS that asks for no number of threads is named in one
// line on standard error, and the run goes on with the default.
TEST(LoadThreads, AnInvalidThreadCountIsNamedAndPassedOver) {
  board::TempDir board_dir;
  board::WriteBoard(board::GenerateBoard({.areas = 12, .names = 60, .dupes = 0.3, .seed = 5}),
                    board_dir.Path());
  board::TempDir run_dir;
  const ProcessResult plain = RunQuellbrand({}, run_dir.Path(), {"RA=" + board_dir.Path()});
  ASSERT_EQ(plain.exit_status, 0) << plain.standard_error;
  const std::string list = board::ReadFile(run_dir / "VESTORN.LST");
  for (const char* value : {"abc", "0", "65", "-1", "4x"}) {
    SCOPED_TRACE(std::string("QUELLBRAND_THREADS=") + value);
    const ProcessResult result = RunQuellbrand(
        {}, run_dir.Path(), {"RA=" + board_dir.Path(), std::string("QUELLBRAND_THREADS=") + value});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, std::string("quellbrand: QUELLBRAND_THREADS=") + value +
                                         " is not a number from 1 to 64; the default is used\n");
    EXPECT_EQ(board::ReadFile(run_dir / "VESTORN.LST"), list);
  }
}

}  // namespace
}  // namespace qb::testing
