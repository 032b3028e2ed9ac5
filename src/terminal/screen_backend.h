// The 80 x 25 cells of a text screen and the backends that present them: the
// terminal backend draws on /dev/tty, the headless one draws nothing and has no
// keys, and tests supply their own.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

namespace qb {

struct Cell {
  std::uint8_t character = ' ';  // a code page 437 byte
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Row by row from the top-left corner.
using ScreenCells = std::array<Cell, kScreenColumns * kScreenRows>;

// A terminal's size in cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// What a backend shows: the cells, and the cursor (rows and columns from 1).
struct ScreenImage {
  const ScreenCells& cells;
  int cursor_row = 1;
  int cursor_column = 1;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Whether the screen is drawn at all (false: console lines go to stderr).
  virtual bool Interactive() const = 0;
  // Shows the screen's current content (the backend diffs against what it drew).
  virtual void Present(const ScreenImage& screen) = 0;
  // Appends the key codes decoded since the last call (extended keys as 0 and
  // then the scan code).
  virtual void ReadKeys(std::deque<int>& keys) = 0;
  // Whether ReadKeys can ever give a key (false: no keyboard at all).
  virtual bool ReadsKeys() const { return true; }
  // ReadKeys, but first waiting out a lone ESC held for the rest of a
  // sequence, so that it is among the keys given.
  virtual void SettleKeys(std::deque<int>& keys) { ReadKeys(keys); }
  // A console line for a backend that does not draw (headless: standard error).
  virtual void ConsoleText(std::string_view text) = 0;
  virtual void Beep() = 0;
  // Gives the terminal back its modes and a visible cursor at the screen's
  // cursor, after one last Present. Safe to call more than once.
  virtual void Restore(const ScreenImage& screen) = 0;
  // Makes Restore leave the cursor at the start of the line below the
  // screen instead, so a shell prompt never lands inside it.
  virtual void LeaveBelowScreen() {}
  // The terminal's size when the last frame was drawn, if that was smaller
  // than the screen in either direction, so that the frame was cut.
  virtual std::optional<TerminalSize> ClippedSize() const { return std::nullopt; }
};

// The terminal backend on /dev/tty, or the headless one when there is no
// controlling terminal or TERM is "dumb" in the run's `environment`, whose
// NO_COLOR also decides the colours (see ConsoleRequestOf).
std::unique_ptr<ScreenBackend> OpenConsoleBackend(const char* const* environment);
std::unique_ptr<ScreenBackend> MakeHeadlessBackend();

}  // namespace qb
