// ESC in a real terminal: the program runs in a detached 80 x 25 tmux pane on a
// board that keeps it scanning for seconds, and ESC is typed once the scan has
// begun.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ra_board.h"
#include "shell.h"

namespace {

using qb::testing::Output;
using qb::testing::WaitFor;

using qb::board::AreaSpec;
using qb::board::BoardSpec;
using qb::board::TempDir;

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A private tmux server on a socket in the test's own directory.
class Tmux {
 public:
  explicit Tmux(const TempDir& dir)
      : prefix_("tmux -u -S " + dir / "tmux.sock" + " -f " + dir / "tmux.conf ") {
    qb::board::WriteFile(dir / "tmux.conf", "set -g status off\n");
  }
  ~Tmux() { Run("kill-server 2>/dev/null"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  int Run(const std::string& arguments) { return std::system((prefix_ + arguments).c_str()); }
  std::vector<std::string> Rows() { return Lines(Output(prefix_ + "capture-pane -p -t scan"), "\n"); }

 private:
  std::string prefix_;
};

TEST(ScanAbort, EscapeInTheTerminalEndsTheScan) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";

  // One name in each of 20,000 areas: two hundred million pairings, each of
  // them quick; still far more than the moment an ESC takes to arrive.
  TempDir dir;
  BoardSpec plan;
  for (int area = 1; area <= 20000; ++area) {
    AreaSpec& slot = plan.areas.emplace_back();
    slot.name = "AREA " + std::to_string(area);
    slot.files.push_back("SHARE10.ZIP");
  }
  qb::board::WriteBoard(plan, dir.Path());

  Tmux tmux(dir);
  const std::string command =
      "cd " + dir.Path() + " && RA=" + dir.Path() + " " + QUELLBRAND_BINARY + "; echo $? > status; sleep 120";
  ASSERT_EQ(tmux.Run("new-session -d -s scan -x 80 -y 25 -e LC_ALL=C.UTF-8 -e TERM=xterm '" + command + "'"),
            0);

  // ESC as soon as the status frame stands: the board is still being read or
  // the scan is under way (any area may be shown by then).
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> rows = tmux.Rows();
    return rows.size() > 7 && rows[7].find("Current Area  :") != std::string::npos;
  }));
  ASSERT_EQ(tmux.Run("send-keys -t scan Escape"), 0);
  ASSERT_TRUE(WaitFor([&] { return qb::board::FileExists(dir / "status"); }));
  ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "0\n"; }))
      << "exit status " << qb::board::ReadFile(dir / "status");

  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GT(rows.size(), 18u);
  EXPECT_EQ(rows[18].rfind("\u25A0 Aborted From Keyboard", 0), 0u) << rows[18];

  // Cut short: no footer, and every line whole.
  const std::string list = qb::board::ReadFile(dir / "VESTORN.LST");
  EXPECT_EQ(list.find("Duplicates Found"), std::string::npos);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
  const std::vector<std::string> lines = Lines(list, "\r\n");
  ASSERT_GE(lines.size(), 5u);
  for (std::size_t k = 5; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].substr(0, 12).find_first_not_of(' '), 12 - std::string("SHARE10.ZIP").size())
        << lines[k];
    EXPECT_EQ((lines[k].size() - 12) % 6 == 0 || lines[k].size() == 255, true) << lines[k];
  }
}

}  // namespace
