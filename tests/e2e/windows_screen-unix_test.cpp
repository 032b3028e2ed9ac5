// quellbrand.exe in a real terminal: wine runs it in an 80 x 25 tmux pane,
// where the console's cells must be the status frame, ESC must end the scan
// and Ctrl-C must give the break end. The test runs where QUELLBRAND_WINDOWS_BINARY
// names the .exe and WINEPREFIX a wine prefix (.ci/windows sets both, with the
// prefix's server kept running); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "held_run.h"
#include "long_board.h"
#include "pane_capture.h"
#include "shell.h"
#include "tmux_pane.h"

namespace qb::testing {
namespace {

constexpr char kWine[] = "/usr/lib/wine/wine64";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The Unix path as wine's drive Z: names it.
std::string WinePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

class WindowsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Variable("QUELLBRAND_WINDOWS_BINARY").empty() || Variable("WINEPREFIX").empty())
      GTEST_SKIP() << "QUELLBRAND_WINDOWS_BINARY and WINEPREFIX name no .exe and wine prefix";
    if (!HaveTmux() || !FileExists(kWine)) GTEST_SKIP() << "tmux or wine64 is not installed";
  }

  // Runs the .exe with RA=`ra` in the pane, from a script (the pane's command
  // line is quoted once more), which writes the exit status to the file
  // "status" and prints nothing, so the pane stays as the program left it.
  // With `holds`, the held .exe beside it runs, held where they ask.
  void Start(const std::string& ra, const std::string& arguments = "", const HoldPoints* holds = nullptr) {
    std::string program = Variable("QUELLBRAND_WINDOWS_BINARY");
    std::string hold_dir;
    if (holds != nullptr) {
      program = std::filesystem::path(program).replace_filename("quellbrand-held.exe").string();
      hold_dir = " QUELLBRAND_HOLD_DIR=" + Quoted(WinePath(holds->Directory()));
    }
    board::WriteFile(dir / "run.sh", "cd " + Quoted(dir.Path()) + "\nWINEDEBUG=-all WINEPREFIX=" +
                                         Quoted(Variable("WINEPREFIX")) + " RA=" + Quoted(ra) + hold_dir +
                                         " " + kWine + " " + Quoted(program) + " " + arguments +
                                         "\necho $? > status.tmp && mv status.tmp status\n");
    // bash: a Ctrl-C reaches the shell too, and sh would end on it before
    // it writes the status.
    ASSERT_EQ(tmux.Start("bash " + dir / "run.sh"), 0);
  }

  // The exit status, once the shell has written it (a guard against a hang,
  // not a timing check).
  std::string Status() const {
    EXPECT_TRUE(
        WaitFor([&] { return FileExists(dir / "status") && !board::ReadFile(dir / "status").empty(); }));
    return FileExists(dir / "status") ? board::ReadFile(dir / "status") : "";
  }

  void WaitForTheFrame() const {
    ASSERT_TRUE(WaitFor([&] { return tmux.Row(8).find("Current Area  :") != std::string::npos; }));
  }

  board::TempDir dir;
  // An empty dead-pane notice keeps tmux from writing into the pane at the end.
  TmuxPane tmux{dir.Path(), "win", "set -g remain-on-exit on\nset -g remain-on-exit-format ''\n"};
};

// The frame and the "Cannot Open " line of a missing CONFIG.RA, cell by
// cell: wine draws the console's colour 7 in the terminal's default
// foreground and colour 0 in its default background, and leaves blanks in
// those colours at a row's end unwritten.
TEST_F(WindowsScreen, FrameAndCannotOpenLine) {
  const std::string ra = WinePath(dir / "ra");
  ASSERT_TRUE(std::filesystem::create_directory(dir / "ra"));
  for (const auto& [arguments, ignore_extensions, single_area] :
       {std::tuple{"", false, false}, std::tuple{"/NOEXT /S2", true, true}}) {
    SCOPED_TRACE(std::string("arguments: ") + arguments);
    std::remove((dir / "status").c_str());
    tmux.Run("kill-session -t win 2>/dev/null");
    Start(ra, arguments);
    EXPECT_EQ(Status(), "1\n");
    ASSERT_TRUE(WaitFor([&] { return tmux.Display("#{pane_dead}") == "1\n"; }));
    EXPECT_EQ(tmux.Cursor(), "0 24\n");

    auto shown = ParseCapture(tmux.Output("capture-pane -p -e -N -t win"), 7, 0);
    const auto expected = ExpectedScreen(ignore_extensions, single_area, "Cannot Open " + ra + "\\CONFIG.RA");
    for (auto& row : shown) {
      if (row.size() < 80) row.resize(80, PaneCell{U' ', 0x07});
    }
    ExpectTopRows(shown, expected);
  }
}

// ESC and Ctrl-C sent while the run is held at area 2, which goes on once it
// has the key: the ESC from the console's input, Ctrl-C as the console's
// break event. Either end leaves the cursor on
// the line below the screen, which scrolls the pane by one row; the break's
// "^C" line on row 25 has scrolled it by one already.
TEST_F(WindowsScreen, EscapeEndsTheScanAndCtrlCBreaks) {
  board::WriteBoard(OneNameInEachArea(5000, "SHARE10.ZIP"), dir / "ra");
  const struct {
    const char* key;
    const char* status;
    int row;  // after the scroll
    const char* shown;
    int bar_row;
  } cases[] = {{"Escape", "0\n", 18, "\u25A0 Aborted From Keyboard", 24}, {"C-c", "255\n", 23, "^C", 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::remove((dir / "status").c_str());
    tmux.Run("kill-session -t win 2>/dev/null");
    const HoldPoints holds;
    holds.Ask("area-2", true);
    Start(WinePath(dir / "ra"), "", &holds);
    ASSERT_TRUE(holds.WaitHeld("area-2"));
    WaitForTheFrame();
    ASSERT_EQ(tmux.Type(c.key), 0);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(tmux.Row(c.row).rfind(c.shown, 0), 0u) << tmux.Screen();
    EXPECT_NE(tmux.Row(c.bar_row).find("Hit ESCAPE To Abort Scanning"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(tmux.Cursor(), "0 24\n");
  }
}

}  // namespace
}  // namespace qb::testing
