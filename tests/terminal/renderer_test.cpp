/*
 * Checks the renderer by feeding its output to a model terminal and comparing that with the
 * virtual screen cell by cell; a few tests pin the exact bytes as well. A frame is drawn either in
 * full, with no previous cells, or as the difference from a copy of the cells drawn before. The
 * caller keeps that copy, so the copy, the output string and the terminal have to advance
 * together, one frame at a time.
 */
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model_terminal.h"
#include "screen/virtual_screen.h"
#include "text/cp437.h"

namespace {

using qb::RenderFrame;
using qb::RenderOptions;
using qb::VirtualScreen;
using qb::testing::ModelTerminal;

// The attribute's sequence on its own. ExpectShows compares it with what the terminal holds for a
// cell, so the expected colours come from AppendAttribute itself; AttributesMapDosColoursToAnsi is
// what pins them.
std::string Sgr(std::uint8_t attribute, bool colour = true) {
  std::string out;
  qb::AppendAttribute(attribute, colour, out);
  return out;
}

// Rows and columns limit the check to the part that both the screen and the terminal have. A
// failed ASSERT leaves only this function, not the test that called it.
void ExpectShows(const ModelTerminal& terminal, const VirtualScreen& screen, int rows, int columns) {
  ASSERT_EQ(terminal.Fault(), "");
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const qb::Cell& cell = screen.At(row, column);
      ASSERT_EQ(terminal.Glyph(row, column), qb::Cp437Glyph(cell.character)) << row << ',' << column;
      ASSERT_EQ(terminal.Sgr(row, column), Sgr(cell.attribute)) << row << ',' << column;
    }
  }
}

TEST(Cp437, GlyphSpotChecks) {
  const struct {
    std::uint8_t byte;
    std::string_view utf8;
  } cases[] = {{0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x07, "•"}, {0x0A, "◙"},     {0x0D, "♪"},
               {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"},     {0x7F, "⌂"},
               {0x80, "Ç"}, {0x9E, "₧"}, {0xB3, "│"}, {0xC9, "╔"}, {0xDB, "█"},     {0xE1, "ß"},
               {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"}};
  for (const auto& c : cases) EXPECT_EQ(qb::Cp437Utf8(c.byte), c.utf8) << int(c.byte);
  // Every byte has its own glyph, apart from 0x00 which shows as a blank.
  std::vector<char32_t> seen;
  // Starts at 1 because 0x00 and 0x20 are both blanks and would count as a duplicate. Sorting puts
  // equal glyphs side by side, where adjacent_find sees them.
  for (int byte = 1; byte < 256; ++byte) seen.push_back(qb::Cp437Glyph(static_cast<std::uint8_t>(byte)));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// The low four bits are the foreground, the next three the background and the top bit blinks. DOS
// has blue as 1 and red as 4, ANSI the reverse: 0x14 is foreground 4, so 31, on background 1, so
// 44. Foregrounds 8 to 15 use 90 to 97. Without colour only the blink is left, as 0x8C shows.
TEST(Renderer, AttributesMapDosColoursToAnsi) {
  const struct {
    std::uint8_t attribute;
    std::string colour, plain;
  } cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0m"},     {0x4F, "\x1b[0;97;41m", "\x1b[0m"},
      {0x7F, "\x1b[0;97;47m", "\x1b[0m"},     {0x70, "\x1b[0;30;47m", "\x1b[0m"},
      {0x02, "\x1b[0;32;40m", "\x1b[0m"},     {0x0E, "\x1b[0;93;40m", "\x1b[0m"},
      {0x0B, "\x1b[0;96;40m", "\x1b[0m"},     {0x0C, "\x1b[0;91;40m", "\x1b[0m"},
      {0x14, "\x1b[0;31;44m", "\x1b[0m"},     {0x36, "\x1b[0;33;46m", "\x1b[0m"},
      {0x59, "\x1b[0;94;45m", "\x1b[0m"},     {0x68, "\x1b[0;90;43m", "\x1b[0m"},
      {0x8C, "\x1b[0;91;40;5m", "\x1b[0;5m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sgr(c.attribute), c.colour) << int(c.attribute);
    EXPECT_EQ(Sgr(c.attribute, false), c.plain) << int(c.attribute);
  }
}

TEST(Renderer, FirstFrameClearsAndDrawsEveryByteAsItsGlyph) {
  VirtualScreen screen;
  for (int byte = 0; byte < 256; ++byte) {
    // The byte is character and attribute at once, 80 to a row: 255 lands in row 4, column 16.
    screen.WriteAt(std::string(1, static_cast<char>(byte)), 1 + byte / 80, 1 + byte % 80,
                   static_cast<std::uint8_t>(byte));
  }
  std::string out;
  RenderFrame(nullptr, screen.AllCells(), {}, out);
  // Searching backwards from position 0 can only match at the very start. The synchronized update
  // must open the frame and close it, or a terminal could show it half drawn.
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
  ModelTerminal terminal(25, 80);
  terminal.Feed(out);
  EXPECT_FALSE(terminal.InSyncUpdate());
  EXPECT_TRUE(terminal.CursorHidden());
  ExpectShows(terminal, screen, 25, 80);
}

TEST(Renderer, UnchangedScreenSendsNothingAndAChangeOnlyItsCells) {
  VirtualScreen screen;
  screen.WriteAt("Hit ESCAPE", 25, 27, 0x70);
  VirtualScreen::Cells before = screen.AllCells();
  std::string out;
  RenderFrame(&before, screen.AllCells(), {}, out);
  EXPECT_EQ(out, "");

  // The old cells are still the ones in before, and out is still empty, so the exact comparison
  // sees this frame alone. 0x16 is foreground 6 on background 1, hence 33 and 44.
  screen.WriteAt("AB", 5, 10, 0x16);
  RenderFrame(&before, screen.AllCells(), {}, out);
  EXPECT_EQ(out, "\x1b[?2026h\x1b[?25l\x1b[5;10H\x1b[0;33;44mAB\x1b[?2026l");
}

TEST(Renderer, SmallTerminalShowsTheTopLeftPart) {
  VirtualScreen screen;
  for (int row = 1; row <= 25; ++row)
    screen.WriteAt(std::string(80, static_cast<char>('A' + row)), row, 1, 0x1F);
  const RenderOptions small{10, 40, true};
  std::string out;
  RenderFrame(nullptr, screen.AllCells(), small, out);
  ModelTerminal terminal(10, 40);
  terminal.Feed(out);
  ExpectShows(terminal, screen, 10, 40);

  // A change outside the view sends nothing at all.
  VirtualScreen::Cells before = screen.AllCells();
  screen.WriteAt("zz", 20, 60, 0x07);
  out.clear();
  RenderFrame(&before, screen.AllCells(), small, out);
  EXPECT_EQ(out, "");
}

// Random edits, frame after frame: the terminal must always show the screen.
TEST(Renderer, DiffFramesKeepTheTerminalInStep) {
  // The screen is 25 by 80, so these sizes cover an exact fit, a terminal that cuts it off and one
  // with room to spare; std::min keeps the model and the comparison inside the screen.
  const struct { int rows, columns; } sizes[] = {{25, 80}, {24, 80}, {30, 100}, {12, 33}};
  for (const auto& size : sizes) {
    // Seeded from the size, so a failing frame comes up again on the next run.
    std::mt19937 random(static_cast<unsigned>(size.rows * 1000 + size.columns));
    VirtualScreen screen;
    const RenderOptions options{size.rows, size.columns, true};
    ModelTerminal terminal(std::min(size.rows, 25), std::min(size.columns, 80));
    std::string out;
    RenderFrame(nullptr, screen.AllCells(), options, out);
    VirtualScreen::Cells drawn = screen.AllCells();
    terminal.Feed(out);
    for (int frame = 0; frame < 300; ++frame) {
      // Counts down to 0 inclusive: one to four edits a frame.
      for (int edit = random() % 4; edit >= 0; --edit) {
        std::string text(1 + random() % 90, ' ');
        for (char& c : text) c = static_cast<char>(random() % 256);
        // About a third of the edits go through the cursor and current colours, the rest straight
        // to a place. MoveCursor takes the column first, WriteAt the row.
        if (random() % 3 == 0) {
          screen.SetForeground(static_cast<int>(random() % 32));
          screen.SetBackground(static_cast<int>(random() % 8));
          screen.MoveCursor(1 + random() % 80, 1 + random() % 25);
          screen.ConsoleWrite(text);
        } else {
          screen.WriteAt(text, 1 + random() % 25, 1 + random() % 80, static_cast<std::uint8_t>(random()));
        }
      }
      out.clear();
      RenderFrame(&drawn, screen.AllCells(), options, out);
      // Must follow RenderFrame: taken earlier, the copy would equal the new cells and the
      // difference would be empty.
      drawn = screen.AllCells();
      terminal.Feed(out);
      // Ends the test at the first bad frame; without it the loop would go on after a failed
      // ExpectShows.
      ASSERT_NO_FATAL_FAILURE(
          ExpectShows(terminal, screen, std::min(size.rows, 25), std::min(size.columns, 80)))
          << "frame " << frame;
    }
  }
}

}  // namespace
