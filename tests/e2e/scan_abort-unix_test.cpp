// ESC in a real terminal: the program runs in a detached tmux pane, held at
// an area while ESC is typed, so that the scan has begun and not ended; or on
// a board done in a moment, with ESC typed before it starts.
// After the ESC end the cursor stands on the line below the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "held_run.h"
#include "long_board.h"
#include "shell.h"
#include "tmux_pane.h"

namespace {

using qb::testing::HaveTmux;
using qb::testing::TmuxPane;
using qb::testing::WaitFor;

using qb::board::AreaPlan;
using qb::board::BoardPlan;
using qb::board::TempDir;

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Cut short: no footer, and every line whole.
void ExpectListCutShort(const TempDir& dir) {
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

// The screen after the ESC end in a pane of `height` rows: the abort message
// on row 19 and the ESC bar on row 25, both one row higher when the pane has
// just 25 rows and scrolled for the cursor's move below the screen; the
// cursor at column 1 of the row below the bar.
void ExpectAbortedScreen(const TmuxPane& tmux, int height) {
  const int scrolled = height == 25 ? 1 : 0;
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GT(rows.size(), static_cast<std::size_t>(24 - scrolled));
  EXPECT_EQ(rows[18 - scrolled].rfind("\u25A0 Aborted From Keyboard", 0), 0u) << rows[18 - scrolled];
  EXPECT_NE(rows[24 - scrolled].find("Hit ESCAPE To Abort Scanning"), std::string::npos)
      << rows[24 - scrolled];
  EXPECT_EQ(tmux.Cursor(), "0 " + std::to_string(25 - scrolled) + "\n");
}

TEST(ScanAbort, EscapeInTheTerminalEndsTheScan) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";

  // One name in each of 2,000 areas; the run is held at area 2 until it has
  // the ESC.
  TempDir dir;
  qb::board::WriteBoard(qb::testing::OneNameInEachArea(2000, "SHARE10.ZIP"), dir.Path());

  for (int height : {25, 30}) {
    SCOPED_TRACE("a pane of " + std::to_string(height) + " rows");
    std::remove((dir / "status").c_str());
    const qb::testing::HoldPoints holds;
    holds.Ask("area-2", true);
    TmuxPane tmux(dir.Path(), "scan");
    const std::string command = "cd " + dir.Path() + " && RA=" + dir.Path() + " " + holds.Environment() +
                                " " + QUELLBRAND_HELD_BINARY +
                                "; echo $? > status.tmp && mv status.tmp status; sleep 120";
    ASSERT_EQ(tmux.Start(command, height), 0);

    ASSERT_TRUE(holds.WaitHeld("area-2"));
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<std::string> rows = tmux.Rows();
      return rows.size() > 7 && rows[7].find("Current Area  :") != std::string::npos;
    }));
    ASSERT_EQ(tmux.Type("Escape"), 0);
    ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
    ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "0\n"; }))
        << "exit status " << qb::board::ReadFile(dir / "status");
    ExpectAbortedScreen(tmux, height);
    ExpectListCutShort(dir);
  }
}

// ESC typed while the shell still waits to start the program: the terminal
// holds it, the program reads it at once, but its run is over long before
// the 40 ms in which a lone ESC may still turn out to begin a key's sequence.
// It counts all the same.
TEST(ScanAbort, EscapeTypedAheadOfAShortRunEndsIt) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  BoardPlan plan;
  for (int area = 1; area <= 3; ++area) {
    AreaPlan& slot = plan.areas.emplace_back();
    slot.name = "AREA " + std::to_string(area);
    slot.files = {"SHARE10.ZIP", "SHARE11.ZIP"};
  }
  qb::board::WriteBoard(plan, dir.Path());

  TmuxPane tmux(dir.Path(), "scan");
  qb::board::WriteFile(dir / "run.sh", "cd " + dir.Path() + "\nwhile [ ! -e go ]; do sleep 0.02; done\nRA=" +
                                           dir.Path() + " " + QUELLBRAND_BINARY +
                                           "\necho $? > status.tmp && mv status.tmp status\nsleep 120\n");
  ASSERT_EQ(tmux.Start("sh " + dir / "run.sh"), 0);
  ASSERT_EQ(tmux.Type("Escape"), 0);
  // The terminal has it once it has echoed it.
  ASSERT_TRUE(WaitFor([&] { return tmux.Screen().find("^[") != std::string::npos; })) << tmux.Screen();
  qb::board::WriteFile(dir / "go", "");
  ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
  ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "0\n"; }))
      << "exit status " << qb::board::ReadFile(dir / "status");
  ExpectAbortedScreen(tmux, 25);
  ExpectListCutShort(dir);
}

}  // namespace
