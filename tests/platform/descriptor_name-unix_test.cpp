// Which paths name one of the program's open descriptors.
#include "platform/descriptor_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "file_helpers.h"

namespace qb {
namespace {

TEST(DescriptorName, TheNamesAndTheLinksThatLeadToThem) {
  board::TempDir dir;
  board::WriteFile(dir / "file", "x");
  // symlink() does not check its target, so descriptor 7 need not be open here.
  ASSERT_EQ(symlink("/proc/self/fd/7", (dir / "to-seven").c_str()), 0);
  // A relative target resolves from the link's own directory, so this one takes two hops to reach
  // descriptor 7.
  ASSERT_EQ(symlink("to-seven", (dir / "to-link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (dir / "to-stdout").c_str()), 0);
  ASSERT_EQ(symlink("file", (dir / "to-file").c_str()), 0);
  // A link to itself: following links without a bound would never end, and -1 is expected.
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  // The process's own number must count like "self"; /proc/1 gives -1 unless the test itself runs
  // as process 1.
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/5";
  const struct {
    std::string path;
    int fd;
  } cases[] = {
      {"/dev/stdin", 0},
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/9", 9},
      {"/dev//fd/./12", 12},
      {"/proc/self/fd/3", 3},
      {"/proc/thread-self/fd/4", 4},
      {own, 5},
      {dir / "to-seven", 7},
      {dir / "to-link", 7},
      {dir / "to-stdout", 1},
      {dir / "file", -1},
      {dir / "to-file", -1},
      {dir / "loop", -1},
      {dir / "none", -1},
      {"/dev/null", -1},
      {"/dev/fd/", -1},
      {"/dev/fd/1x", -1},
      {"/dev/fdx/1", -1},
      {"/proc/1/fd/1", getpid() == 1 ? 1 : -1},
      {"stdout", -1},
  };
  // A mismatch does not stop the loop, so the path tells which rows failed.
  for (const auto& c : cases) EXPECT_EQ(DescriptorNamed(c.path), c.fd) << c.path;
}

}  // namespace
}  // namespace qb
