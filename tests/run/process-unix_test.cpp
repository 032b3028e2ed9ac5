#include "process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace {

using qb::testing::ProcessResult;

// An empty directory of our own, removed with whatever a run left in it.
class EmptyDirectory {
 public:
  EmptyDirectory() {
    char name[] = "/tmp/quellbrand-process-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~EmptyDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  EmptyDirectory(const EmptyDirectory&) = delete;
  EmptyDirectory& operator=(const EmptyDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(Process, ChildGetsOnlyItsDirectoryEnvironmentAndNoInput) {
  EmptyDirectory directory;
  ASSERT_FALSE(directory.Path().empty());
  setenv("QB_PROCESS_TEST_LEAK", "1", 1);
  // 256 KB on each stream: reading one pipe after the other would deadlock.
  const std::string script =
      "pwd; echo \"$QB_GIVEN ${QB_PROCESS_TEST_LEAK-unset}\"; read -r line; echo \"read $?\";"
      "(exec 3</dev/tty) 2>/dev/null && echo tty || echo no-tty;"
      "head -c 262144 /dev/zero; head -c 262144 /dev/zero >&2; echo err >&2; exit 3";
  ProcessResult result =
      qb::testing::RunProgramBinary("/bin/sh", {"-c", script}, directory.Path(), {"QB_GIVEN=given"});
  unsetenv("QB_PROCESS_TEST_LEAK");

  char real[PATH_MAX];
  ASSERT_NE(realpath(directory.Path().c_str(), real), nullptr);
  const std::string header = std::string(real) + "\ngiven unset\nread 1\nno-tty\n";
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.standard_output, header + std::string(262144, '\0'));
  EXPECT_EQ(result.standard_error, std::string(262144, '\0') + "err\n");
}

TEST(Process, KilledBySignalGives128PlusSignal) {
  EmptyDirectory directory;
  ASSERT_FALSE(directory.Path().empty());
  EXPECT_EQ(
      qb::testing::RunProgramBinary("/bin/sh", {"-c", "kill -TERM $$"}, directory.Path(), {}).exit_status,
      128 + 15);
  EXPECT_EQ(qb::testing::RunProgramBinary("/nonexistent/program", {}, directory.Path(), {}).exit_status, 127);
}

TEST(Process, RunsTheProgramHeadlessWithoutRa) {
  EmptyDirectory directory;
  ASSERT_FALSE(directory.Path().empty());
  ProcessResult result = qb::testing::RunQuellbrand({}, directory.Path(), {});
  // Only that it started and ended: with no CONFIG.RA the finished program
  // writes "Cannot Open CONFIG.RA" to standard error and exits 1, which the
  // end-to-end tests assert.
  EXPECT_NE(result.exit_status, -1) << result.standard_error;
}

}  // namespace
