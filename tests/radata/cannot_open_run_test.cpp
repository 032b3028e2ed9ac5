// The whole program on an installation whose CONFIG.RA cannot be opened: the
// run stops before the list is touched.
#include <gtest/gtest.h>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "process.h"

namespace qb::testing {
namespace {

TEST(CannotOpenRun, MissingConfigEndsWithStatusOneAndLeavesTheListAlone) {
  board::TempDir dir;
  board::BoardPlan plan;
  plan.config.missing = true;
  plan.areas = {board::Area("ONE", {"A.ZIP"}), board::Area("TWO", {"A.ZIP"})};
  board::WriteBoard(plan, dir / "ra");
  const std::string old_list = "an older list\r\n";
  board::WriteFile(dir / "VESTORN.LST", old_list);

  const ProcessResult result = RunQuellbrand({}, dir.Path(), {"RA=" + dir.Path() + "\\ra"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_NE(result.standard_error.find("Cannot Open " + (dir / "ra/CONFIG.RA") + "\n"), std::string::npos)
      << result.standard_error;
  EXPECT_EQ(board::ReadFile(dir / "VESTORN.LST"), old_list);
  EXPECT_FALSE(FileExists(dir / "VESTORN.$$$"));
}

}  // namespace
}  // namespace qb::testing
