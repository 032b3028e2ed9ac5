/*
 * Draws the status frame on an in-memory screen and then checks, cell by cell, what each later
 * update may and may not touch. The value tests place marker characters next to a field, or read
 * the attribute just past it, so that padding one column too wide shows up. The abort-key tests
 * feed scripted keys to CheckAbortKey and look for the RunEnd it throws. Each test draws the frame
 * first, because the updates write into that layout.
 */
#include "screen/status_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_frame.h"
#include "screen_harness.h"

namespace {

using qb::testing::EndOf;
using qb::testing::ExpectedCell;
using qb::testing::ExpectedFrame;
using qb::testing::ScreenHarness;
using qb::testing::Text;

TEST(StatusFrame, MatchesTheLayoutTableForEachSwitch) {
  const struct {
    bool ignore_extensions;
    std::uint16_t single_area;
  } cases[] = {{false, 0}, {true, 0}, {false, 2}, {true, 65535}};
  // Just whether the area is zero reaches the frame, so 2 and 65535 expect the same single-area
  // layout.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "NOEXT " << c.ignore_extensions << ", S " << c.single_area);
    ScreenHarness harness;
    // Leftover text in the frame's area, which drawing must erase.
    harness.Screen().WriteAt("left over", 4, 30, 0x1E);
    qb::DrawStatusFrame(*harness.platform, c.ignore_extensions, c.single_area != 0);

    const ExpectedFrame expected = qb::testing::StatusFrame(c.ignore_extensions, c.single_area != 0);
    const qb::VirtualScreen& screen = harness.Screen();
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // The expected table counts from 0, the screen from 1.
        const ExpectedCell& want = expected[row - 1][column - 1];
        const qb::Cell& got = screen.At(row, column);
        EXPECT_EQ(got.character, static_cast<std::uint8_t>(want.character)) << row << ',' << column;
        EXPECT_EQ(got.attribute, want.attribute) << row << ',' << column;
      }
    }
    // Console output that follows relies on this state: it starts on the bottom row in 0x7F.
    EXPECT_EQ(screen.CursorRow(), 25);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(screen.CurrentAttribute(), 0x7F);
    // Shown at once: the run may read for a while before its first key poll.
    EXPECT_EQ(harness.recording->frames, 1);
  }
}

// The name is padded to 50 columns after the number and ") ", so a number of d digits gives a
// label of d + 52 cells from column 26. Three digits make 55 and end exactly at column 80; five
// make 57, which puts two blanks at the start of row 9.
TEST(StatusValues, AreaLabelWrapsIntoRow9ForLongNumbers) {
  const struct {
    std::uint32_t area;
    std::string_view name;
    std::string row8;  // from column 26 to 80
    std::string row9;  // from column 1
  } cases[] = {
      {3, "UPLOADS", "3) UPLOADS" + std::string(43, ' ') + "\xFF\xFF", ""},
      {123, "UPLOADS", "123) UPLOADS" + std::string(43, ' '), ""},
      {1234, "UPLOADS", "1234) UPLOADS" + std::string(42, ' '), " "},
      {12345, "UPLOADS", "12345) UPLOADS" + std::string(41, ' '), "  "},
  };
  for (const auto& c : cases) {
    ScreenHarness harness;
    qb::DrawStatusFrame(*harness.platform, false, false);
    // Marks the cells a label must leave alone.
    harness.Screen().WriteAt("\xFF\xFF", 8, 79, 0x07);
    harness.Screen().WriteAt("\xFF\xFF\xFF", 9, 1, 0x07);
    qb::ShowAreaLabel(*harness.platform, c.area, c.name);
    const qb::VirtualScreen& screen = harness.Screen();
    EXPECT_EQ(Text(screen, 8, 26, 55), c.row8) << c.area;
    // The markers beyond the wrapped blanks must survive: with four digits one of the three is
    // overwritten.
    EXPECT_EQ(Text(screen, 9, 1, 3), c.row9 + std::string(3 - c.row9.size(), '\xFF')) << c.area;
    // The first marker on row 8 ends the label. Without one, the label fills all 55 columns.
    const int label_length =
        static_cast<int>(c.row8.find('\xFF') == std::string::npos ? 55 : c.row8.find('\xFF'));
    for (int column = 26; column < 26 + label_length; ++column)
      EXPECT_EQ(screen.At(8, column).attribute, 0x0E);
    for (int column = 1; column <= static_cast<int>(c.row9.size()); ++column) {
      EXPECT_EQ(screen.At(9, column).attribute, 0x0E);
    }
  }
}

// Both fields cover columns 26 to 75 and differ in row and colour, so one body serves them through
// a function pointer.
TEST(StatusValues, NamesFillFiftyColumnsAndLongerOnesShowWhole) {
  const std::string fifty(50, 'N');
  const std::string sixty = std::string(55, 'L') + "12345";
  const struct {
    void (*show)(qb::ScreenPlatform&, std::string_view);
    int row;
    std::uint8_t attribute;
  } fields[] = {{qb::ShowCurrentFile, 10, 0x0B}, {qb::ShowCheckingArea, 12, 0x0F}};
  for (const auto& field : fields) {
    ScreenHarness harness;
    qb::DrawStatusFrame(*harness.platform, false, false);
    const qb::VirtualScreen& screen = harness.Screen();

    field.show(*harness.platform, "A LONGER NAME.ZIP");
    field.show(*harness.platform, "B.ZIP");
    // The 51st character is column 76, just outside the field. The shorter name has to blank the
    // tail of the longer one, but the padding stops at column 75, as the unchanged 0x07 shows.
    EXPECT_EQ(Text(screen, field.row, 26, 51), "B.ZIP" + std::string(46, ' '));
    EXPECT_EQ(screen.At(field.row, 75).attribute, field.attribute);
    EXPECT_EQ(screen.At(field.row, 76).attribute, 0x07);

    // An empty name still paints the field's 50 blanks in its own colour.
    field.show(*harness.platform, "");
    EXPECT_EQ(Text(screen, field.row, 26, 50), std::string(50, ' '));
    EXPECT_EQ(screen.At(field.row, 26).attribute, field.attribute);

    harness.Screen().WriteAt("#", field.row, 76, 0x07);
    field.show(*harness.platform, fifty);
    EXPECT_EQ(Text(screen, field.row, 26, 51), fifty + "#");

    // Names over 50 characters are not cut. Of these 60, 55 fit up to column 80 and the last five,
    // "12345", wrap to the start of the next row.
    field.show(*harness.platform, sixty);
    EXPECT_EQ(Text(screen, field.row, 26, 55), sixty.substr(0, 55));
    EXPECT_EQ(Text(screen, field.row + 1, 1, 6), "12345 ");
    EXPECT_EQ(screen.At(field.row + 1, 5).attribute, field.attribute);
  }
}

// The count has no padding, so a shorter number would not erase a longer one. The values here
// therefore never get shorter, and column 28 keeps 0x07 after "10".
TEST(StatusValues, DupCountIsWrittenWithoutBlanks) {
  ScreenHarness harness;
  qb::DrawStatusFrame(*harness.platform, false, false);
  const qb::VirtualScreen& screen = harness.Screen();
  qb::ShowDupCount(*harness.platform, 0);
  EXPECT_EQ(Text(screen, 14, 26, 3), "0  ");
  qb::ShowDupCount(*harness.platform, 9);
  qb::ShowDupCount(*harness.platform, 10);
  EXPECT_EQ(Text(screen, 14, 26, 3), "10 ");
  EXPECT_EQ(screen.At(14, 27).attribute, 0x0C);
  EXPECT_EQ(screen.At(14, 28).attribute, 0x07);
  qb::ShowDupCount(*harness.platform, 2147483647);
  EXPECT_EQ(Text(screen, 14, 26, 11), "2147483647 ");
  // Written as a subtraction because 2147483648 does not fit an int. The sign makes it 11
  // characters, enough to cover the ten digits before it.
  qb::ShowDupCount(*harness.platform, -2147483647 - 1);
  EXPECT_EQ(Text(screen, 14, 26, 11), "-2147483648");
}

TEST(AbortKey, TakesOneKeyPerCallAndEndsOnEscape) {
  ScreenHarness harness;
  qb::DrawStatusFrame(*harness.platform, false, false);
  harness.recording->keys = {'A', 27};
  // The first call takes just 'A' and returns, leaving ESC (27) for the second.
  EXPECT_FALSE(EndOf([&] { qb::CheckAbortKey(*harness.platform, 0); }));
  EXPECT_EQ(harness.Screen().At(19, 1).character, ' ');

  const auto end = EndOf([&] { qb::CheckAbortKey(*harness.platform, 0); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, qb::EndKind::Escape);
  // Escape is an orderly end with status 0, unlike a break, which ends with 255.
  EXPECT_EQ(end->status, 0);
  const qb::VirtualScreen& screen = harness.Screen();
  // The message takes 23 columns; the 24th character read is the blank after it.
  EXPECT_EQ(Text(screen, 19, 1, 24), "\xFE Aborted From Keyboard ");
  for (int column = 1; column <= 23; ++column) EXPECT_EQ(screen.At(19, column).attribute, 0x07);
  EXPECT_EQ(screen.CursorRow(), 20);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_GE(harness.recording->frames, 1);
}

TEST(AbortKey, ExtendedKeysAndCtrlCAreDropped) {
  ScreenHarness harness;
  qb::DrawStatusFrame(*harness.platform, false, false);
  // F1 (0, 59), Ctrl-C, and then a scan code that looks like ESC's own.
  harness.recording->keys = {0, 59, 3, 0, 1};
  // Five bytes are queued, so six calls drain them even at one byte per call, and at least one
  // call finds nothing waiting.
  for (int call = 0; call < 6; ++call) {
    EXPECT_FALSE(EndOf([&] { qb::CheckAbortKey(*harness.platform, 0); })) << call;
  }
  EXPECT_FALSE(harness.platform->KeyWaiting());
}

// A poll that waited for input would hang here, as no key is ever scripted.
TEST(AbortKey, ReturnsAtOnceWithNoKey) {
  ScreenHarness harness(false);
  qb::DrawStatusFrame(*harness.platform, false, false);
  for (int call = 0; call < 100; ++call) qb::CheckAbortKey(*harness.platform, 0);
  EXPECT_EQ(harness.Screen().At(19, 1).character, ' ');
}

}  // namespace
