// A pure model of the 80 x 25 text screen: cells of a code page 437 byte and an
// attribute, CurrentAttribute, the cursor, and the console output as a
// teletype. Rows and columns count from 1. Nothing here touches a terminal.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/screen_backend.h"

namespace qb {

class VirtualScreen {
 public:
  // The size of the screen the backends present (terminal/screen_backend.h).
  static constexpr int kColumns = kScreenColumns;
  static constexpr int kRows = kScreenRows;
  using Cells = ScreenCells;

  explicit VirtualScreen(std::uint8_t start_attribute = 0x07);

  const Cell& At(int row, int column) const { return cells_[Offset(row, column)]; }
  // Row by row from the top-left corner, for a renderer.
  const Cells& AllCells() const { return cells_; }
  std::uint8_t CurrentAttribute() const { return current_attribute_; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  // Rises with every change of a cell or the cursor, so a renderer can skip
  // frames in which nothing changed.
  std::uint64_t Generation() const { return generation_; }
  // The cells and the cursor, for a backend.
  ScreenImage Image() const { return {cells_, cursor_row_, cursor_column_}; }

  void ClearScreen();
  void MoveCursor(int column, int row);  // off-screen positions are ignored
  void SetForeground(int colour);
  void SetBackground(int colour);
  void ClearToLineEnd();
  void WriteAt(std::string_view text, int row, int column, std::uint8_t attribute);
  void WriteCentred(std::string_view text, int row, std::uint8_t attribute);
  // The teletype: CR, LF (scrolling at row 25), backspace, bell, wrap after
  // column 80. Returns the number of bell characters met.
  int ConsoleWrite(std::string_view text);

 private:
  static constexpr int Offset(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void LineFeed();

  Cells cells_{};
  std::uint8_t current_attribute_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  std::uint64_t generation_ = 0;
};

}  // namespace qb
