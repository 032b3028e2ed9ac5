// The renderer on arbitrary screens. The bytes it sends must be UTF-8 whose
// only control characters are ESC-introduced sequences of its own (CSI with
// the finals H, J, h, l and m), with no C1 control and no DEL; and the model
// terminal of the renderer's test, fed a full frame of the previous screen
// and then the diff frame, must show exactly the current screen's glyphs and
// colours.
// Input: an options byte, then cell pairs (character, attribute) for the
// previous screen and the current one, each padded from a base pattern.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model_terminal.h"
#include "text/cp437.h"
#include "terminal/renderer.h"
#include "screen/virtual_screen.h"

namespace qb::fuzz {
namespace {

constexpr int kRows = VirtualScreen::kRows;
constexpr int kColumns = VirtualScreen::kColumns;

VirtualScreen::Cells CellsFrom(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  VirtualScreen::Cells cells{};
  for (Cell& cell : cells) {
    if (at + 2 > size) break;
    cell.character = data[at];
    cell.attribute = data[at + 1];
    at += 2;
  }
  return cells;
}

}  // namespace
}  // namespace qb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qb::fuzz;
  if (size < 1 || size > 1 + 4 * kRows * kColumns + 8) return -1;
  // Options: bit 0 colour, bit 1 a previous screen, bits 2-7 shrink the terminal.
  const std::uint8_t flags = data[0];
  qb::RenderOptions options;
  options.colour = (flags & 1) != 0;
  const bool with_previous = (flags & 2) != 0;
  options.rows = kRows - ((flags >> 2) & 3) * 4;
  options.columns = kColumns - ((flags >> 4) & 15) * 5;
  std::size_t at = 1;
  const qb::VirtualScreen::Cells previous =
      with_previous ? CellsFrom(data, size, at) : qb::VirtualScreen::Cells{};
  const qb::VirtualScreen::Cells current = CellsFrom(data, size, at);

  qb::testing::ModelTerminal terminal(options.rows, options.columns);
  std::string full;
  qb::RenderFrame(nullptr, with_previous ? previous : current, options, full);
  terminal.Feed(full);
  FUZZ_CHECK(terminal.Fault().empty(), "full frame: " + terminal.Fault());
  std::string diff;
  if (with_previous) {
    qb::RenderFrame(&previous, current, options, diff);
    if (previous == current) FUZZ_CHECK(diff.empty(), "a frame for an unchanged screen");
    terminal.Feed(diff);
    FUZZ_CHECK(terminal.Fault().empty(), "diff frame: " + terminal.Fault());
  }
  std::string expected_sgr[256];
  for (int attribute = 0; attribute < 256; ++attribute)
    qb::AppendAttribute(static_cast<std::uint8_t>(attribute), options.colour, expected_sgr[attribute]);
  for (int row = 1; row <= options.rows; ++row) {
    for (int column = 1; column <= options.columns; ++column) {
      const qb::Cell& cell = current[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
      FUZZ_CHECK(terminal.Glyph(row, column) == qb::Cp437Glyph(cell.character),
                 "row " + std::to_string(row) + " column " + std::to_string(column) + " shows another glyph");
      FUZZ_CHECK(terminal.Sgr(row, column) == expected_sgr[cell.attribute],
                 "row " + std::to_string(row) + " column " + std::to_string(column) +
                     " shows another attribute: " + Escaped(terminal.Sgr(row, column)) + " for " +
                     Escaped(expected_sgr[cell.attribute]));
    }
  }
  return 0;
}
