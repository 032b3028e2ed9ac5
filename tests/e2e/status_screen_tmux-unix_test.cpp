// The real program in a real terminal: tmux runs it in an 80 x 25 pane, and the
// pane's characters and colours must be the status frame, moved up one row by
// the "Cannot Open " line of a missing CONFIG.RA and one more by the cursor
// left on the line below the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "file_exists.h"
#include "file_helpers.h"
#include "pane_capture.h"
#include "shell.h"
#include "tmux_pane.h"

namespace {

using qb::testing::ExpectedScreen;
using qb::testing::ExpectTopRows;
using qb::testing::HaveTmux;
using qb::testing::ParseCapture;
using qb::testing::Quoted;
using qb::testing::TmuxPane;

TEST(StatusScreenInTmux, FrameAndCannotOpenLineInARealTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    std::string arguments;
    bool ignore_extensions, single_area;
  } cases[] = {{"", false, false}, {"/NOEXT", true, false}, {"/S2", false, true}, {"/noext /s2", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("arguments: " + c.arguments);
    qb::board::TempDir dir;
    const std::string ra = dir / "ra";
    ASSERT_EQ(std::system(("mkdir " + Quoted(ra)).c_str()), 0);
    // An empty dead-pane notice keeps tmux from writing a line into the pane
    // when the program ends.
    TmuxPane tmux(dir.Path(), "qb", "set -g remain-on-exit on\nset -g remain-on-exit-format ''\n");

    // tmux does not always record a dead pane's exit status, so the shell
    // writes it to a file, whole once it is there (printing nothing, so the pane stays as the program left
    // it).
    const std::string status_file = dir / "status";
    const std::string program = "env -u NO_COLOR TERM=xterm-256color RA=" + Quoted(ra + "/") + " " +
                                Quoted(QUELLBRAND_BINARY) + " " + c.arguments + "; echo $? >" +
                                Quoted(status_file + ".tmp") + " && mv " + Quoted(status_file + ".tmp") +
                                " " + Quoted(status_file);
    ASSERT_EQ(tmux.Run("new-session -d -x 80 -y 25 -s qb -c " + Quoted(dir.Path()) + " " + Quoted(program) +
                       " </dev/null >/dev/null 2>&1"),
              0);

    // Waits for the program to end.
    std::string pane;
    qb::testing::WaitFor([&] {
      pane = tmux.Display("#{pane_dead} #{cursor_x} #{cursor_y}");
      return pane.rfind("1 ", 0) == 0 && qb::testing::FileExists(status_file);
    });
    // Dead, exit status 1 of a "Cannot Open " end, cursor at column 1 of row
    // 25, the line below the screen as it now stands.
    ASSERT_EQ(pane, "1 0 24\n");
    EXPECT_EQ(qb::board::ReadFile(status_file), "1\n");

    const auto shown = ParseCapture(tmux.Output("capture-pane -p -e -N -t qb"));
    const auto expected =
        ExpectedScreen(c.ignore_extensions, c.single_area, "Cannot Open " + ra + "/CONFIG.RA");
    ASSERT_GE(shown.size(), 25u);
    // The line the cursor was moved to holds nothing.
    EXPECT_EQ(shown[24].size(), 0u);
    ExpectTopRows(shown, expected);
  }
}

}  // namespace
