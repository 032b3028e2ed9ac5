/*
 * Keeps the screen as one flat cell array that two kinds of writing share. WriteAt and
 * WriteCentred take their own position and attribute and leave the cursor alone; ConsoleWrite and
 * ClearToLineEnd work at the cursor in the current attribute, which the colour setters change for
 * later output. Calls that take effect raise generation_; LineFeed leaves that to ConsoleWrite.
 */
#include "screen/virtual_screen.h"

#include <algorithm>

namespace qb {

// Bit 7, blink, stays in the initial cells but is masked from the current attribute: 0x87 fills
// with 0x87 and then writes in 0x07.
VirtualScreen::VirtualScreen(std::uint8_t start_attribute)
    : current_attribute_(static_cast<std::uint8_t>(start_attribute & 0x7F)) {
  cells_.fill(Cell{' ', start_attribute});
}

void VirtualScreen::ClearScreen() {
  cells_.fill(Cell{' ', current_attribute_});
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++generation_;
}

void VirtualScreen::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_column_ = column;
  cursor_row_ = row;
  ++generation_;
}

// Colours from 16 up set blink, lower ones clear it: 20 over 0x17 gives 0x94.
void VirtualScreen::SetForeground(int colour) {
  int attribute = (current_attribute_ & 0x70) | (colour & 0x0F);
  if (colour >= 16) attribute |= 0x80;
  current_attribute_ = static_cast<std::uint8_t>(attribute);
  ++generation_;
}

void VirtualScreen::SetBackground(int colour) {
  current_attribute_ = static_cast<std::uint8_t>((current_attribute_ & 0x8F) | ((colour & 7) << 4));
  ++generation_;
}

void VirtualScreen::ClearToLineEnd() {
  auto first = cells_.begin() + Offset(cursor_row_, cursor_column_);
  std::fill(first, cells_.begin() + Offset(cursor_row_, kColumns) + 1, Cell{' ', current_attribute_});
  ++generation_;
}

// The cells are one run from the top-left corner to the bottom-right one, as in
// video memory: a text that passes column 80 goes on in the next row, and what
// passes the last cell is dropped.
void VirtualScreen::WriteAt(std::string_view text, int row, int column, std::uint8_t attribute) {
  // Negative for a start before the first cell; characters are then skipped until it reaches 0.
  long offset = static_cast<long>(row - 1) * kColumns + (column - 1);
  for (char c : text) {
    if (offset >= static_cast<long>(cells_.size())) break;
    if (offset >= 0) cells_[static_cast<std::size_t>(offset)] = Cell{static_cast<std::uint8_t>(c), attribute};
    ++offset;
  }
  ++generation_;
}

void VirtualScreen::WriteCentred(std::string_view text, int row, std::uint8_t attribute) {
  // Ten characters start at column 36; 82 start at column 0, the last cell of the row above.
  WriteAt(text, row, 41 - static_cast<int>(text.size() / 2), attribute);
}

int VirtualScreen::ConsoleWrite(std::string_view text) {
  int bells = 0;
  for (char c : text) {
    switch (c) {
      case '\r':
        cursor_column_ = 1;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (cursor_column_ > 1) --cursor_column_;
        break;
      case '\a':
        ++bells;
        break;
      default:
        cells_[Offset(cursor_row_, cursor_column_)] = Cell{static_cast<std::uint8_t>(c), current_attribute_};
        // Wrapping at once keeps the column within 1 to 80, so the next character has a valid
        // cell.
        if (++cursor_column_ > kColumns) {
          cursor_column_ = 1;
          LineFeed();
        }
    }
  }
  ++generation_;
  return bells;
}

void VirtualScreen::LineFeed() {
  if (cursor_row_ < kRows) {
    ++cursor_row_;
    return;
  }
  // On the last row the text moves up instead of the cursor.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', current_attribute_});
}

}  // namespace qb
