/*
 * Exercises the 25 by 80 cell grid directly, without a platform or backend. Two ways of writing
 * are kept apart: WriteAt and WriteCentred place text with a given attribute, whereas ConsoleWrite
 * types at the cursor in the current attribute and can scroll. Rows and columns count from 1.
 * Argument order differs between calls: MoveCursor takes column then row, while At and WriteAt
 * take row then column.
 */
#include "screen/virtual_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qb::VirtualScreen;

// One byte per cell, so column c is at index c - 1 of the result.
std::string RowText(const VirtualScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= VirtualScreen::kColumns; ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  return text;
}

// The low four bits of an attribute are the foreground, the next three the background and the top
// bit is blink. A foreground of 16 or more sets blink, so 16 + 12 turns 0x07 into 0x8C, and a
// plain 3 then clears it to 0x03. A background keeps blink and uses just its low three bits: 9
// counts as 1.
TEST(VirtualScreen, ColoursChangeCurrentAttributeOnly) {
  const struct {
    std::uint8_t start;
    int foreground;  // -1: not set
    int background;  // -1: not set
    std::uint8_t expected;
  } cases[] = {
      {0x07, 15, 4, 0x4F}, {0x07, 15, 7, 0x7F}, {0x4F, 2, -1, 0x42}, {0x07, 16 + 12, -1, 0x8C},
      {0x8C, 3, -1, 0x03}, {0x8C, -1, 1, 0x9C}, {0x07, 31, 9, 0x9F}, {0x07, -1, 15, 0x77},
  };
  for (const auto& c : cases) {
    VirtualScreen screen;
    // Reaches the start value through the setters, because the constructor drops blink. For 0x8C
    // this passes 12 | 16 and then 0.
    if (c.start != 0x07) {
      screen.SetForeground((c.start & 0x0F) | ((c.start & 0x80) ? 16 : 0));
      screen.SetBackground((c.start >> 4) & 7);
    }
    ASSERT_EQ(screen.CurrentAttribute(), c.start);
    if (c.foreground >= 0) screen.SetForeground(c.foreground);
    if (c.background >= 0) screen.SetBackground(c.background);
    EXPECT_EQ(screen.CurrentAttribute(), c.expected)
        << int(c.start) << ' ' << c.foreground << ' ' << c.background;
    // Changing colours must not repaint cells already on the screen.
    EXPECT_EQ(screen.At(1, 1), (qb::Cell{' ', 0x07}));
  }
}

// Bit 7 is masked off: 0x9E becomes 0x1E.
TEST(VirtualScreen, StartAttributeDropsBlink) {
  VirtualScreen screen(0x9E);
  EXPECT_EQ(screen.CurrentAttribute(), 0x1E);
}

TEST(VirtualScreen, ClearAndClearToLineEndUseCurrentAttribute) {
  VirtualScreen screen;
  screen.WriteAt("xyz", 3, 1, 0x0C);
  screen.SetBackground(1);
  screen.ClearScreen();
  // Background 1 over the default foreground 7 gives 0x17, which replaces the 0x0C of the erased
  // text.
  EXPECT_EQ(screen.At(3, 2), (qb::Cell{' ', 0x17}));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);

  screen.WriteAt(std::string(80, 'a'), 4, 1, 0x07);
  screen.MoveCursor(78, 4);
  screen.SetBackground(4);
  screen.ClearToLineEnd();
  // Clearing includes the cursor's own cell: from column 78 it blanks three cells and leaves 77.
  // The cursor stays where it was, and row 5 keeps the colour of the earlier clear.
  EXPECT_EQ(RowText(screen, 4), std::string(77, 'a') + "   ");
  EXPECT_EQ(screen.At(4, 77).attribute, 0x07);
  EXPECT_EQ(screen.At(4, 78).attribute, 0x47);
  EXPECT_EQ(screen.At(4, 80).attribute, 0x47);
  EXPECT_EQ(screen.At(5, 1).attribute, 0x17);
  EXPECT_EQ(screen.CursorColumn(), 78);
}

// A move is taken whole or not at all. With (81, 5) the row is valid, yet the cursor stays at
// column 3, row 4.
TEST(VirtualScreen, MoveCursorIgnoresPositionsOffTheScreen) {
  const struct {
    int column, row, expected_column, expected_row;
  } cases[] = {{80, 25, 80, 25}, {1, 20, 1, 20}, {81, 5, 3, 4}, {0, 5, 3, 4}, {5, 26, 3, 4}, {5, 0, 3, 4}};
  for (const auto& c : cases) {
    VirtualScreen screen;
    screen.MoveCursor(3, 4);
    screen.MoveCursor(c.column, c.row);
    EXPECT_EQ(screen.CursorColumn(), c.expected_column) << c.column << ',' << c.row;
    EXPECT_EQ(screen.CursorRow(), c.expected_row) << c.column << ',' << c.row;
  }
}

// Five characters from column 78 put ABC in columns 78 to 80 and DE at the start of the next row.
// The cursor and the current attribute take no part, so status updates can't disturb console
// output.
TEST(VirtualScreen, WriteAtWrapsAndNeverScrolls) {
  VirtualScreen screen;
  screen.MoveCursor(7, 9);
  screen.WriteAt("ABCDE", 3, 78, 0x1E);
  EXPECT_EQ(RowText(screen, 3).substr(77), "ABC");
  EXPECT_EQ(RowText(screen, 4).substr(0, 3), "DE ");
  EXPECT_EQ(screen.At(4, 2).attribute, 0x1E);
  EXPECT_EQ(screen.At(4, 3).attribute, 0x07);

  // Past the last cell the text is dropped; the top row stays.
  screen.WriteAt("xyz", 1, 1, 0x07);
  screen.WriteAt("WXYZ", 25, 79, 0x0F);
  EXPECT_EQ(RowText(screen, 25).substr(78), "WX");
  EXPECT_EQ(RowText(screen, 1).substr(0, 3), "xyz");
  EXPECT_EQ(screen.CursorColumn(), 7);
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CurrentAttribute(), 0x07);
}

// The half is an integer division: 27 characters start at 41 - 13 = 28, and 28 characters at 41 -
// 14 = 27.
TEST(VirtualScreen, WriteCentredStartsAt41LessHalfTheLength) {
  const struct {
    int length, column;
  } cases[] = {{16, 33}, {28, 27}, {27, 28}, {25, 29}, {1, 41}, {0, 41}, {80, 1}};
  for (const auto& c : cases) {
    VirtualScreen screen;
    screen.WriteCentred(std::string(static_cast<std::size_t>(c.length), '#'), 6, 0x70);
    const std::string row = RowText(screen, 6);
    EXPECT_EQ(row.find('#'), c.length == 0 ? std::string::npos : static_cast<std::size_t>(c.column - 1))
        << c.length;
  }
}

TEST(VirtualScreen, ConsoleWriteIsATeletype) {
  VirtualScreen screen;
  screen.SetBackground(7);
  screen.SetForeground(15);
  screen.MoveCursor(1, 24);
  // Backspace moves without erasing, so c overwrites b; the carriage return then lets X overwrite
  // a. The return value is the number of bells, here 0.
  EXPECT_EQ(screen.ConsoleWrite("ab\bc\rX"), 0);
  EXPECT_EQ(RowText(screen, 24).substr(0, 3), "Xc ");
  EXPECT_EQ(screen.At(24, 1).attribute, 0x7F);
  EXPECT_EQ(screen.CursorColumn(), 2);

  // A line feed keeps the column.
  screen.ConsoleWrite("\nY");
  EXPECT_EQ(screen.At(25, 2).character, 'Y');
  EXPECT_EQ(screen.CursorColumn(), 3);

  // Backspace stops at column 1; bells are counted, not written.
  screen.ConsoleWrite("\r\b\b\a\aZ");
  EXPECT_EQ(screen.At(25, 1).character, 'Z');
  EXPECT_EQ(screen.ConsoleWrite("\a\a"), 2);
}

// A line feed on row 25 moves every row up by one with its attributes and drops the top row. The
// new bottom row is blank in the current attribute, 0x7F.
TEST(VirtualScreen, ConsoleWriteScrollsAtRow25) {
  VirtualScreen screen;
  screen.WriteAt("top", 1, 1, 0x4F);
  screen.WriteAt("second", 2, 1, 0x70);
  screen.WriteAt(std::string(80, '.'), 25, 1, 0x70);
  screen.SetForeground(15);
  screen.SetBackground(7);
  screen.MoveCursor(1, 25);
  screen.ConsoleWrite("Cannot Open X\r\n");
  EXPECT_EQ(RowText(screen, 1).substr(0, 6), "second");
  // The carriage return erases nothing, so the old dots remain from column 14 on, still in 0x70.
  EXPECT_EQ(RowText(screen, 24).substr(0, 14), "Cannot Open X.");
  EXPECT_EQ(screen.At(24, 1).attribute, 0x7F);
  EXPECT_EQ(screen.At(24, 14).attribute, 0x70);
  EXPECT_EQ(RowText(screen, 25), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.At(25, column).attribute, 0x7F);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// The wrap happens as soon as column 80 is filled, not when the next character arrives. Text that
// exactly fills a row therefore leaves the cursor on the row below.
TEST(VirtualScreen, ConsoleWriteWrapsAfterColumn80AtOnce) {
  VirtualScreen screen;
  screen.MoveCursor(79, 3);
  screen.ConsoleWrite("ab");
  EXPECT_EQ(screen.At(3, 80).character, 'b');
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 1);

  // On row 25 the wrap scrolls at once, before any further character.
  screen.WriteAt("first", 1, 1, 0x07);
  screen.MoveCursor(80, 25);
  screen.ConsoleWrite("z");
  EXPECT_EQ(screen.At(24, 80).character, 'z');
  EXPECT_EQ(RowText(screen, 1).substr(0, 5), "     ");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Callers can compare two generations to learn whether anything changed. A cursor move counts too,
// although no cell differs.
TEST(VirtualScreen, GenerationRisesOnEveryChange) {
  VirtualScreen screen;
  std::uint64_t last = screen.Generation();
  // Compares with the previous reading and then stores the new one, so each step has to raise the
  // number by itself.
  auto rose = [&] {
    const bool result = screen.Generation() > last;
    last = screen.Generation();
    return result;
  };
  screen.WriteAt("a", 1, 1, 0x07);
  EXPECT_TRUE(rose());
  screen.MoveCursor(2, 2);
  EXPECT_TRUE(rose());
  screen.ConsoleWrite("b");
  EXPECT_TRUE(rose());
  screen.ClearToLineEnd();
  EXPECT_TRUE(rose());
  screen.ClearScreen();
  EXPECT_TRUE(rose());
}

}  // namespace
