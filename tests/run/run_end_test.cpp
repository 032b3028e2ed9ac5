#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/run_end.h"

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

// Every errno a file call can give, with the DOS number of its meaning; any
// other value is a general failure, so no errno ever stands for itself (a
// directory named VESTORN.LST once gave 021, DOS's "drive not ready").
TEST(RunEnd, ErrnoMapsToTheReportCodeOfTheSameMeaning) {
  const std::map<int, int> meanings = {
      {ENOENT, 2},    {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},   {ENFILE, 4},
      {EACCES, 5},    {EPERM, 5},   {EISDIR, 5},       {EEXIST, 5},  {ETXTBSY, 5},  {EBUSY, 5},
      {ENOTEMPTY, 5}, {EBADF, 6},   {ENOMEM, 8},       {EXDEV, 17},  {ENOSPC, 101}, {EDQUOT, 101},
      {EFBIG, 101},   {EROFS, 150}, {ENOMEDIUM, 152},  {ENXIO, 152}, {ENODEV, 152},
  };
  for (const auto& [error, code] : meanings) EXPECT_EQ(qb::ErrorCode(error), code) << std::strerror(error);
  for (int error = -1; error < 4096; ++error) {
    if (meanings.count(error) != 0) continue;
    EXPECT_EQ(qb::ErrorCode(error), 162) << error << " " << std::strerror(error);
  }
}

}  // namespace
