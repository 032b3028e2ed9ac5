// The long options in a real terminal: tmux runs the program in an 80 x 25
// pane. ESC ends a run whose JSON must then say so; --no-screen runs headless
// although a terminal is there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "held_run.h"
#include "list_check.h"
#include "long_board.h"
#include "shell.h"
#include "tmux_pane.h"

namespace {

using Json = nlohmann::json;
using qb::board::TempDir;
using qb::testing::HaveTmux;
using qb::testing::TmuxPane;
using qb::testing::WaitFor;

TEST(TerminalOptions, EscapeEndsTheJsonAsIncomplete) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // One name in each of 20,000 areas; the run is held at area 2 until it has
  // the ESC.
  TempDir dir;
  qb::board::WriteBoard(qb::testing::OneNameInEachArea(20000, "SHARE10.ZIP"), dir.Path());

  const qb::testing::HoldPoints holds;
  holds.Ask("area-2", true);
  TmuxPane tmux(dir.Path(), "run");
  ASSERT_EQ(
      tmux.Start("cd " + dir.Path() + " && RA=" + dir.Path() + " " + holds.Environment() + " " +
                 QUELLBRAND_HELD_BINARY +
                 " --json=out.json --csv=out.csv; echo $? > status.tmp && mv status.tmp status; sleep 120"),
      0);
  ASSERT_TRUE(holds.WaitHeld("area-2"));
  ASSERT_TRUE(WaitFor([&] { return tmux.Screen().find("Current Area  :") != std::string::npos; }));
  ASSERT_EQ(tmux.Type("Escape"), 0);
  ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
  ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "0\n"; }));
  EXPECT_NE(tmux.Screen().find("\u25A0 Aborted From Keyboard"), std::string::npos);

  const Json json = Json::parse(qb::board::ReadFile(dir / "out.json"));
  EXPECT_EQ(json["complete"], false);
  EXPECT_EQ(json["end"], "escape");
  EXPECT_EQ(json["exit_status"], 0);
  EXPECT_EQ(json["areas"].size(), 20000u);

  // The duplicates as of the last match: the text list's lines, in order.
  qb::testing::ParsedList text;
  ASSERT_EQ(qb::testing::ParseList(qb::board::ReadFile(dir / "VESTORN.LST"), text), "");
  EXPECT_FALSE(text.has_footer);
  ASSERT_EQ(json["duplicates"].size(), text.lines.size());
  long long fields = 0;
  for (std::size_t k = 0; k < text.lines.size(); ++k) {
    EXPECT_EQ(json["duplicates"][k]["name"], qb::testing::LineName(text.lines[k]));
    fields += json["duplicates"][k]["matches"].get<long long>();
  }
  EXPECT_EQ(json["tally"], fields);
  const std::string csv = qb::board::ReadFile(dir / "out.csv");
  EXPECT_EQ(csv.rfind("name,area,area_name,first_area\n", 0), 0u);
}

TEST(TerminalOptions, NoScreenRunsHeadless) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxPane tmux(dir.Path(), "run");
  // No CONFIG.RA here. On the terminal the status frame would stand in the
  // pane with the console line below it; headless, nothing is drawn and the
  // line goes to standard error.
  ASSERT_EQ(tmux.Start("cd " + dir.Path() + " && RA= " + QUELLBRAND_BINARY +
                       " --no-screen 2>err; echo $? > status.tmp && mv status.tmp status; sleep 120"),
            0);
  ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
  ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "1\n"; }));
  EXPECT_EQ(qb::board::ReadFile(dir / "err"), "Cannot Open CONFIG.RA\n");
  const std::string pane = tmux.Screen();
  EXPECT_EQ(pane.find("Quellbrand v2.00"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("Cannot Open"), std::string::npos) << pane;
}

// Under a terminal the "Cannot Open " line stands on the screen, and the hint
// at the unmapped drive comes once, below the screen given back.
TEST(TerminalOptions, DriveHintFollowsTheScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxPane tmux(dir.Path(), "run");
  ASSERT_EQ(tmux.Start("cd " + dir.Path() + " && RA=C:/RA " + QUELLBRAND_BINARY +
                       "; echo $? > status.tmp && mv status.tmp status; sleep 120"),
            0);
  ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
  ASSERT_TRUE(WaitFor([&] { return qb::board::ReadFile(dir / "status") == "1\n"; }));
  const std::string hint = "quellbrand: drive C: is not mapped; use --drive=C=DIR, --dosbox-conf=FILE or";
  std::string pane;
  ASSERT_TRUE(WaitFor([&] { return (pane = tmux.Screen()).find(hint) != std::string::npos; })) << pane;
  const std::size_t line = pane.find("Cannot Open C:/RA/CONFIG.RA");
  ASSERT_NE(line, std::string::npos) << pane;
  EXPECT_GT(pane.find(hint), line) << pane;
  EXPECT_EQ(pane.find(hint, pane.find(hint) + 1), std::string::npos) << pane;
}

// A terminal smaller than the screen cuts it; after the run one line says so
// (here on the run's standard error, a file), and none when the screen fits.
TEST(TerminalOptions, ATerminalTooSmallForTheScreenIsNamedAfterTheRun) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const int rows : {20, 25}) {
    SCOPED_TRACE(rows);
    TempDir dir;
    qb::board::BoardPlan plan;
    plan.areas = {qb::board::Area("One", {"FOO.ZIP"}), qb::board::Area("Two", {"FOO.ZIP"})};
    qb::board::WriteBoard(plan, dir / "ra");
    TmuxPane tmux(dir.Path(), "run");
    ASSERT_EQ(tmux.Start("cd " + dir.Path() + " && RA=" + (dir / "ra") + " " + QUELLBRAND_BINARY +
                             " 2>err; echo $? > status.tmp && mv status.tmp status; sleep 120",
                         rows),
              0);
    ASSERT_TRUE(WaitFor([&] { return qb::testing::FileExists(dir / "status"); }));
    EXPECT_EQ(qb::board::ReadFile(dir / "status"), "0\n");
    EXPECT_EQ(qb::board::ReadFile(dir / "err"),
              rows == 25
                  ? ""
                  : "quellbrand: the terminal is 80 x 20; the status screen needs 80 x 25, so part of it is "
                    "not shown\n");
  }
}

}  // namespace
