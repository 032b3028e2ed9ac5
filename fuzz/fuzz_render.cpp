// The renderer on arbitrary screens. The bytes it sends must be UTF-8 whose
// only control characters are ESC-introduced sequences of its own (CSI with
// the finals H, J, h, l and m), with no C1 control and no DEL; and a small
// terminal model that applies a full frame of the previous screen and then
// the diff frame must show exactly the current screen's glyphs and colours.
// Input: an options byte, then cell pairs (character, attribute) for the
// previous screen and the current one, each padded from a base pattern.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/cp437.h"
#include "terminal/renderer.h"
#include "screen/virtual_screen.h"

namespace qb::fuzz {
namespace {

constexpr int kRows = VirtualScreen::kRows;
constexpr int kColumns = VirtualScreen::kColumns;

// An SGR sequence ("\x1b[0;97;41m") packed into a number, four bits a
// parameter character, so cells hold a number rather than a string.
std::uint64_t PackSgr(const std::string& sequence) {
  std::uint64_t packed = 1;
  for (std::size_t i = 2; i + 1 < sequence.size(); ++i) {
    FUZZ_CHECK(packed >> 60 == 0, "SGR sequence too long: " + Escaped(sequence));
    packed = (packed << 4) | (sequence[i] == ';' ? 10u : static_cast<std::uint64_t>(sequence[i] - '0'));
  }
  return packed;
}

std::string UnpackSgr(std::uint64_t packed) {
  std::string parameters;
  for (; packed > 1; packed >>= 4)
    parameters.insert(parameters.begin(), (packed & 15) == 10 ? ';' : static_cast<char>('0' + (packed & 15)));
  return "\x1b[" + parameters + "m";
}

const std::uint64_t kResetSgr = PackSgr("\x1b[0m");

struct TerminalCell {
  char32_t glyph = U' ';
  std::uint64_t sgr = kResetSgr;
};

// Just enough of a terminal for the renderer's output: CUP, ED 2, SGR, the two
// private modes, autowrap at its width.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(kRows * kColumns)) {}

  void Apply(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[at]);
      if (c == 0x1b) {
        at = Sequence(bytes, at);
        continue;
      }
      FUZZ_CHECK(c >= 0x20 && c != 0x7F,
                 "raw control byte " + std::to_string(c) + " at " + std::to_string(at));
      char32_t glyph = 0;
      at = Decode(bytes, at, glyph);
      FUZZ_CHECK(glyph >= 0xA0 || (glyph >= 0x20 && glyph < 0x7F),
                 "C1 control or DEL glyph " + std::to_string(glyph));
      Print(glyph);
    }
  }

  const TerminalCell& At(int row, int column) const { return cells_[(row - 1) * kColumns + (column - 1)]; }

 private:
  std::size_t Sequence(const std::string& bytes, std::size_t at) {
    FUZZ_CHECK(at + 1 < bytes.size() && bytes[at + 1] == '[',
               "ESC not followed by [ at " + std::to_string(at));
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?'))
      ++end;
    FUZZ_CHECK(end < bytes.size(), "cut-off sequence");
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    const char final_byte = bytes[end];
    switch (final_byte) {
      case 'H': {
        int row = 1, column = 1;
        if (!parameters.empty())
          FUZZ_CHECK(std::sscanf(parameters.c_str(), "%d;%d", &row, &column) == 2, parameters);
        FUZZ_CHECK(row >= 1 && row <= rows_ && column >= 1 && column <= columns_,
                   "cursor to " + parameters + " outside the terminal");
        row_ = row;
        column_ = column;
        pending_wrap_ = false;
        break;
      }
      case 'J':
        FUZZ_CHECK(parameters == "2", "ED " + parameters);
        for (TerminalCell& cell : cells_) cell = TerminalCell{};
        break;
      case 'm':
        FUZZ_CHECK(parameters.find('?') == std::string::npos, "SGR " + parameters);
        sgr_ = PackSgr(bytes.substr(at, end + 1 - at));
        break;
      case 'h':
      case 'l':
        FUZZ_CHECK(parameters == "?2026" || parameters == "?25", "mode " + parameters);
        break;
      default:
        FUZZ_CHECK(false, std::string("unexpected final byte ") + final_byte);
    }
    return end + 1;
  }

  static std::size_t Decode(const std::string& bytes, std::size_t at, char32_t& glyph) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    FUZZ_CHECK(length != 0 && at + static_cast<std::size_t>(length) <= bytes.size(), "bad UTF-8 lead byte");
    glyph = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const unsigned char next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
      FUZZ_CHECK((next & 0xC0) == 0x80, "bad UTF-8 continuation byte");
      glyph = (glyph << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    FUZZ_CHECK(glyph >= least[length] && glyph <= 0x10FFFF && !(glyph >= 0xD800 && glyph <= 0xDFFF),
               "overlong or invalid UTF-8");
    return at + static_cast<std::size_t>(length);
  }

  void Print(char32_t glyph) {
    FUZZ_CHECK(row_ != 0, "a glyph before the cursor was placed");
    if (pending_wrap_) {
      FUZZ_CHECK(row_ < rows_, "a glyph that would scroll the terminal");
      ++row_;
      column_ = 1;
      pending_wrap_ = false;
    }
    TerminalCell& cell = cells_[(row_ - 1) * kColumns + (column_ - 1)];
    cell.glyph = glyph;
    cell.sgr = sgr_;
    if (column_ == columns_) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
  }

  int rows_, columns_;
  std::vector<TerminalCell> cells_;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
  std::uint64_t sgr_ = kResetSgr;
};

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

  TerminalModel terminal(options.rows, options.columns);
  std::string full;
  qb::RenderFrame(nullptr, with_previous ? previous : current, options, full);
  terminal.Apply(full);
  std::string diff;
  if (with_previous) {
    qb::RenderFrame(&previous, current, options, diff);
    if (previous == current) FUZZ_CHECK(diff.empty(), "a frame for an unchanged screen");
    terminal.Apply(diff);
  }
  std::uint64_t expected_sgr[256];
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string sgr;
    qb::AppendAttribute(static_cast<std::uint8_t>(attribute), options.colour, sgr);
    expected_sgr[attribute] = PackSgr(sgr);
  }
  for (int row = 1; row <= options.rows; ++row) {
    for (int column = 1; column <= options.columns; ++column) {
      const qb::Cell& cell = current[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
      const TerminalCell& shown = terminal.At(row, column);
      FUZZ_CHECK(shown.glyph == qb::Cp437Glyph(cell.character),
                 "row " + std::to_string(row) + " column " + std::to_string(column) + " shows another glyph");
      FUZZ_CHECK(shown.sgr == expected_sgr[cell.attribute],
                 "row " + std::to_string(row) + " column " + std::to_string(column) +
                     " shows another attribute: " + Escaped(UnpackSgr(shown.sgr)) + " for " +
                     Escaped(UnpackSgr(expected_sgr[cell.attribute])));
    }
  }
  return 0;
}
