// The README's nightly line over three nights, the middle one killed with
// SIGKILL in the middle of its walk: the file it leaves still carries the first
// night's names as its baseline, and the third night reports exactly what
// changed since the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "held_run.h"
#include "process.h"
#include "started_process.h"

namespace qb::testing {
namespace {

using Json = nlohmann::json;

const std::vector<std::string> kNightly = {"--summary", "--since=nightly.json", "--json=nightly.json"};

// The held program, headless, in `directory` with the nightly line; its pid.
pid_t StartHeld(const std::string& directory, const std::string& ra, const HoldPoints& holds) {
  return StartProgramBinary(QUELLBRAND_HELD_BINARY, kNightly, directory, {"RA=" + ra, holds.Environment()});
}

board::BoardPlan Board(const std::vector<std::string>& names) {
  board::BoardPlan plan;
  plan.areas = {board::Area("One", names), board::Area("Two", names), board::Area("Three", names)};
  return plan;
}

TEST(NightlyKilled, TheNightAfterAKilledOneComparesWithTheLastWholeNight) {
  board::TempDir dir;
  const auto night = [&](const std::vector<std::string>& names) {
    std::filesystem::remove_all(dir / "ra");
    board::WriteBoard(Board(names), dir / "ra");
  };
  night({"KEEP.ZIP", "GONE.ZIP"});
  const ProcessResult first = RunQuellbrand(kNightly, dir.Path(), {"RA=" + dir / "ra"});
  ASSERT_EQ(first.exit_status, 0) << first.standard_error;
  const std::string first_document = board::ReadFile(dir / "nightly.json");

  // The second night stops at its second area, after the header's write-out,
  // and is killed there. Its list would make GONE.ZIP look gone.
  night({"KEEP.ZIP", "ODD.ZIP"});
  HoldPoints holds;
  holds.Ask("area-2");
  const pid_t pid = StartHeld(dir.Path(), dir / "ra", holds);
  const bool held = holds.WaitHeld("area-2");
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(held) << "the run never came to its second area";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const Json killed = Json::parse(board::ReadFile(dir / "nightly.json"));
  EXPECT_EQ(killed["complete"], false);
  EXPECT_TRUE(killed["end"].is_null());
  EXPECT_EQ(killed["baseline"], Json::array({"KEEP.ZIP", "GONE.ZIP"}));

  night({"KEEP.ZIP", "NEW.ZIP"});
  const ProcessResult third = RunQuellbrand(kNightly, dir.Path(), {"RA=" + dir / "ra"});
  EXPECT_EQ(third.exit_status, 0);
  EXPECT_EQ(
      third.standard_output,
      "quellbrand: 4 duplicates, 2 names listed, 3 areas in use, 3 scanned, 0 skipped, 6 index entries read, "
      "1 new, 1 gone; finished, exit status 0\nnew NEW.ZIP 1 2 3\ngone GONE.ZIP\n");
  // The same as comparing with the first night's list itself.
  board::WriteFile(dir / "first.json", first_document);
  const ProcessResult direct = RunQuellbrand({"--summary", "--since=first.json", "--json=direct.json"},
                                             dir.Path(), {"RA=" + dir / "ra"});
  EXPECT_EQ(third.standard_output, direct.standard_output);
  EXPECT_EQ(board::ReadFile(dir / "nightly.json"), board::ReadFile(dir / "direct.json"));
}

}  // namespace
}  // namespace qb::testing
