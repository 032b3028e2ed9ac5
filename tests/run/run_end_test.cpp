#include <gtest/gtest.h>

#include <cerrno>

#include "run/run_end.h"

namespace {

qb::RunEnd Raised(int code) {
  try {
    qb::FailFileOperation(code, "opening", "FILES.RA");
  } catch (qb::RunEnd& end) {
    return end;
  }
  ADD_FAILURE() << "FailFileOperation returned";
  return {};
}

TEST(RunEnd, ReportLineHasThreeDigitsAndTheLocation) {
  qb::RunEnd end = Raised(2);
  EXPECT_EQ(end.kind, qb::EndKind::Failure);
  EXPECT_EQ(end.status, 2);
  EXPECT_EQ(end.report, "Runtime error 002 at opening FILES.RA.");
  EXPECT_EQ(Raised(162).report, "Runtime error 162 at opening FILES.RA.");
}

TEST(RunEnd, ErrnoMapsToReportCodes) {
  const struct {
    int error;
    int code;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {ENOSPC, 101}, {EROFS, 150}, {EIO, 162}};
  for (const auto& c : cases) EXPECT_EQ(qb::ErrorCode(c.error), c.code) << c.error;
}

}  // namespace
