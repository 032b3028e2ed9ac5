// A limit on open files that one loading thread keeps within: the default
// threads give the one-thread result, as an index that finds no descriptor
// free on a worker is read again once the other threads hold none.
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
  std::string json;
};

Outcome RunUnderLimit(const std::string& board_dir, const char* threads, long open_files) {
  board::TempDir run_dir;
  Outcome outcome;
  outcome.result = RunQuellbrand({"--json=out.json"}, run_dir.Path(),
                                 {"RA=" + board_dir, std::string("QUELLBRAND_THREADS=") + threads},
                                 {.open_files_limit = open_files});
  if (FileExists(run_dir / "VESTORN.LST")) outcome.list = board::ReadFile(run_dir / "VESTORN.LST");
  if (FileExists(run_dir / "out.json")) outcome.json = board::ReadFile(run_dir / "out.json");
  return outcome;
}

TEST(LoadThreads, ALimitOnOpenFilesGivesTheOneThreadResult) {
  // Stored in lower case, the indexes are found through listings of their
  // directory, which need a descriptor too.
  for (const bool lower_case : {false, true}) {
    SCOPED_TRACE(lower_case ? "lower case" : "as built");
    board::TempDir board_dir;
    board::BoardPlan plan = board::GenerateBoard({.areas = 300, .names = 100, .dupes = 0.3, .seed = 3});
    plan.areas[40].index.missing = true;  // one "Cannot Open" line of its own
    if (lower_case) board::StoreInLowerCase(plan);
    board::WriteBoard(plan, board_dir.Path());
    const Outcome one = RunUnderLimit(board_dir.Path(), "1", 12);
    ASSERT_EQ(one.result.exit_status, 1) << one.result.standard_output << one.result.standard_error;
    EXPECT_EQ(one.result.standard_error, "Cannot Open " + board_dir.Path() + "/Idx/FDB41.Idx\n");
    EXPECT_EQ(RunUnderLimit(board_dir.Path(), "1", -1).list, one.list);
    const Outcome many = RunUnderLimit(board_dir.Path(), "16", 12);
    EXPECT_EQ(many.result.exit_status, one.result.exit_status);
    EXPECT_EQ(many.result.standard_output, one.result.standard_output);
    EXPECT_EQ(many.result.standard_error, one.result.standard_error);
    EXPECT_EQ(many.list, one.list);
    EXPECT_TRUE(many.json == one.json) << "the JSON lists differ";
  }
}

}  // namespace
}  // namespace qb::testing
