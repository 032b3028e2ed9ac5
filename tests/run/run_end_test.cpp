#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/run_end.h"
#include "platform/system_names.h"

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

// What a sysop reads in the report line for an error a file call meets: the
// DOS number of the same meaning. A sample, by name.
TEST(RunEnd, ErrnoReportsTheDosCodeOfItsMeaning) {
  const struct {
    const char* name;
    int error;
    int code;
    const char* meaning;
  } cases[] = {
      {"ENOENT", ENOENT, 2, "file not found"},
      {"ENOTDIR", ENOTDIR, 3, "path not found"},
      {"ENAMETOOLONG", ENAMETOOLONG, 3, "path not found"},
      {"EMFILE", EMFILE, 4, "too many open files"},
      {"EACCES", EACCES, 5, "access denied"},
      {"EISDIR", EISDIR, 5, "access denied"},
      {"EEXIST", EEXIST, 5, "access denied"},
      {"EBADF", EBADF, 6, "invalid handle"},
      {"ENOMEM", ENOMEM, 8, "insufficient memory"},
      {"EXDEV", EXDEV, 17, "not the same device"},
      {"ENOSPC", ENOSPC, 101, "disk full (a short write)"},
      {"EDQUOT", EDQUOT, 101, "disk full (a short write)"},
      {"EROFS", EROFS, 150, "write-protected"},
      {"ENOMEDIUM", ENOMEDIUM, 152, "drive not ready"},
      {"EIO", EIO, 162, "general failure"},
      {"EINVAL", EINVAL, 162, "general failure"},
      {"EPIPE", EPIPE, 162, "general failure"},
  };
  for (const auto& c : cases) EXPECT_EQ(qb::ErrorCode(c.error), c.code) << c.name << ": " << c.meaning;
}

// Whatever the value, a DOS number comes out, never the errno standing for
// itself (a directory named VESTORN.LST once gave 021, DOS's "drive not
// ready"): ENOENT alone is the same number in both, and 162 is what a value
// without a meaning of its own gets.
TEST(RunEnd, EveryErrnoBecomesADosNumber) {
  const std::set<int> dos_codes = {2, 3, 4, 5, 6, 8, 17, 101, 150, 152, 162};
  for (int error = -1; error < 4096; ++error) {
    const int code = qb::ErrorCode(error);
    EXPECT_EQ(dos_codes.count(code), 1u) << error << " " << std::strerror(error);
    if (error != ENOENT && code != 162) {
      EXPECT_NE(code, error) << std::strerror(error);
    }
  }
}

}  // namespace
