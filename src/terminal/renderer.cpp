#include "terminal/renderer.h"

#include <algorithm>

#include "text/cp437.h"

namespace qb {
namespace {

// DOS colours count blue, green, red as bits 0, 1, 2; ANSI ones red, green, blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(int n, std::string& out) {
  if (n >= 10) AppendNumber(n / 10, out);
  out += static_cast<char>('0' + n % 10);
}

void AppendCursorPosition(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row, out);
  out += ';';
  AppendNumber(column, out);
  out += 'H';
}

}  // namespace

void AppendAttribute(std::uint8_t attribute, bool colour, std::string& out) {
  out += "\x1b[0";
  if (colour) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    out += ';';
    AppendNumber(foreground < 8 ? 30 + kAnsiColour[foreground] : 90 + kAnsiColour[foreground - 8], out);
    out += ';';
    AppendNumber(40 + kAnsiColour[background], out);
  }
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

void RenderFrame(const ScreenCells* previous, const ScreenCells& current, const RenderOptions& options,
                 std::string& out) {
  constexpr int kColumns = kScreenColumns;
  const int rows = std::clamp(options.rows, 0, kScreenRows);
  const int columns = std::clamp(options.columns, 0, kColumns);
  if (previous != nullptr && *previous == current) return;

  const std::size_t start = out.size();
  out += "\x1b[?2026h\x1b[?25l";
  if (previous == nullptr) out += "\x1b[0m\x1b[H\x1b[2J";

  // Where the terminal's cursor and SGR stand: unknown until the first cell.
  int at_row = 0;
  int at_column = 0;
  int sgr = -1;
  bool drew = false;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const std::size_t offset = static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
      const Cell& cell = current[offset];
      if (previous != nullptr && (*previous)[offset] == cell) continue;
      if (row != at_row || column != at_column) AppendCursorPosition(row, column, out);
      if (cell.attribute != sgr) {
        AppendAttribute(cell.attribute, options.colour, out);
        sgr = cell.attribute;
      }
      out += Cp437Utf8(cell.character);
      drew = true;
      // After the last column the terminal's cursor waits to wrap; place it anew.
      at_row = row;
      at_column = column < columns ? column + 1 : 0;
    }
  }
  // Changes only outside a small terminal's view: nothing to send.
  if (!drew && previous != nullptr) {
    out.resize(start);
    return;
  }
  out += "\x1b[?2026l";
}

}  // namespace qb
