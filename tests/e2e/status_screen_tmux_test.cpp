// The real program in a real terminal: tmux runs it in an 80 x 25 pane, and the
// pane's characters and colours must be the status frame, moved up one row by
// the "Cannot Open " line of a missing CONFIG.RA and one more by the cursor
// left on the line below the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "expected_frame.h"
#include "ra_board.h"
#include "shell.h"
#include "tmux_pane.h"

namespace {

using qb::testing::HaveTmux;
using qb::testing::TmuxPane;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Cell {
  char32_t glyph = U'?';
  int attribute = -1;
};

// Reads capture-pane -e output: UTF-8 text and SGR colours, line by line.
std::vector<std::vector<Cell>> ParseCapture(const std::string& capture) {
  static constexpr int kDosColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<std::vector<Cell>> rows(1);
  int foreground = -1, background = -1;
  bool blink = false;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::string parameters = capture.substr(i + 2, end - i - 2);
        if (parameters.empty()) parameters = "0";
        std::size_t at = 0;
        while (at <= parameters.size()) {
          const std::size_t next = parameters.find(';', at);
          const int code = std::atoi(parameters.substr(at, next - at).c_str());
          if (code == 0)
            foreground = background = -1, blink = false;
          else if (code == 5)
            blink = true;
          else if (code == 25)
            blink = false;
          else if (code >= 30 && code <= 37)
            foreground = kDosColour[code - 30];
          else if (code >= 90 && code <= 97)
            foreground = 8 + kDosColour[code - 90];
          else if (code >= 40 && code <= 47)
            background = kDosColour[code - 40];
          else if (code == 39)
            foreground = -1;
          else if (code == 49)
            background = -1;
          if (next == std::string::npos) break;
          at = next + 1;
        }
      }
      i = end + 1;
    } else {
      char32_t glyph = c;
      std::size_t length = 1;
      if (c >= 0xF0)
        glyph = c & 0x07, length = 4;
      else if (c >= 0xE0)
        glyph = c & 0x0F, length = 3;
      else if (c >= 0xC0)
        glyph = c & 0x1F, length = 2;
      for (std::size_t k = 1; k < length && i + k < capture.size(); ++k)
        glyph = (glyph << 6) | (capture[i + k] & 0x3F);
      const int attribute =
          foreground < 0 || background < 0 ? -1 : foreground | background << 4 | (blink ? 0x80 : 0);
      rows.back().push_back({glyph, attribute});
      i += length;
    }
  }
  return rows;
}

// The status frame, then one console line written on row 25 in 0x7F and its
// line end scrolling everything up, then the move to the line below the
// screen scrolling it once more.
std::vector<std::vector<Cell>> ExpectedScreen(bool ignore_extensions, bool single_area,
                                              const std::string& line) {
  std::vector<std::vector<Cell>> rows;
  for (const auto& frame_row : qb::testing::StatusFrame(ignore_extensions, single_area)) {
    std::vector<Cell>& row = rows.emplace_back();
    for (const qb::testing::ExpectedCell& cell : frame_row)
      row.push_back({static_cast<char32_t>(static_cast<unsigned char>(cell.character)), cell.attribute});
  }
  for (std::size_t column = 0; column < line.size(); ++column)
    rows[24][column] = {static_cast<char32_t>(line[column]), 0x7F};
  // The line end scrolls: row 1 leaves, a blank row 25 comes in. Then the
  // cursor goes to the line below row 25, in the terminal's own colours: the
  // 25-row pane scrolls once more.
  std::vector<std::vector<Cell>> shown(rows.begin() + 2, rows.end());
  shown.emplace_back(80, Cell{U' ', 0x7F});
  return shown;
}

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
    // writes it to a file (printing nothing, so the pane stays as the program left it).
    const std::string status_file = dir / "status";
    const std::string program = "env -u NO_COLOR TERM=xterm-256color RA=" + Quoted(ra + "/") + " " +
                                Quoted(QUELLBRAND_BINARY) + " " + c.arguments + "; echo $? >" +
                                Quoted(status_file);
    ASSERT_EQ(tmux.Run("new-session -d -x 80 -y 25 -s qb -c " + Quoted(dir.Path()) + " " + Quoted(program) +
                       " </dev/null >/dev/null 2>&1"),
              0);

    // Waits for the program to end (a deadline against a hang, not a timing check).
    std::string pane;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      pane = tmux.Display("#{pane_dead} #{cursor_x} #{cursor_y}");
      if (pane.rfind("1 ", 0) == 0 && qb::board::FileExists(status_file)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
    for (int row = 0; row < 24; ++row) {
      ASSERT_EQ(shown[row].size(), 80u) << "row " << row + 1;
      std::u32string want_text, got_text;
      for (int column = 0; column < 80; ++column) {
        want_text += expected[row][column].glyph;
        got_text += shown[row][column].glyph;
        EXPECT_EQ(shown[row][column].attribute, expected[row][column].attribute)
            << "row " << row + 1 << ", column " << column + 1;
      }
      EXPECT_TRUE(want_text == got_text) << "row " << row + 1;
    }
  }
}

}  // namespace
