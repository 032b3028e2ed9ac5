// A record file's path that names a directory: open(2) of a directory for
// reading succeeds on Linux, but it is a file that cannot be opened, so the
// scanned area's own index is skipped with its "Cannot Open " line and the
// run ends normally.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "process.h"
#include "ra_board.h"

namespace qb::testing {
namespace {

TEST(DirectoryAsRecordFile, AnIndexThatIsADirectoryIsSkippedWithItsCannotOpenLine) {
  board::TempDir dir;
  board::BoardSpec plan;
  plan.areas = {board::Area("ONE", {"A.ZIP"}), board::Area("TWO", {"A.ZIP"}), board::Area("THREE", {"A.ZIP"})};
  plan.areas[0].index.missing = true;
  board::WriteBoard(plan, dir / "ra");
  ASSERT_EQ(mkdir((dir / "ra/Idx/FDB1.Idx").c_str(), 0755), 0);

  const ProcessResult result = RunQuellbrand({}, dir.Path(), {"RA=" + (dir / "ra")});
  EXPECT_EQ(result.exit_status, 1) << result.standard_output;
  EXPECT_EQ(result.standard_output, "");
  EXPECT_NE(result.standard_error.find("Cannot Open " + (dir / "ra") + "/Idx/FDB1.Idx"), std::string::npos)
      << result.standard_error;
  EXPECT_NE(board::ReadFile(dir / "VESTORN.LST").find("1 Duplicates Found"), std::string::npos);
}

}  // namespace
}  // namespace qb::testing
