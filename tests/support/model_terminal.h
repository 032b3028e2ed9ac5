// Just enough of a terminal to replay what the renderer sends, for its test
// and its fuzz target: CUP, ED 2, SGR, the private modes ?2026 (synchronized
// update) and ?25 (cursor), UTF-8 glyphs and the pending wrap after the last
// column. Anything else is a fault: a raw control byte or DEL, a C1 control,
// malformed UTF-8, another sequence, a glyph before the cursor was placed or
// outside a synchronized update, a cursor outside the terminal, a scroll. The
// first fault is kept and what follows it is ignored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qb::testing {

class ModelTerminal {
 public:
  ModelTerminal(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  void Feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size() && fault_.empty();) {
      const auto c = static_cast<unsigned char>(bytes[at]);
      if (c == 0x1B) {
        at = Sequence(bytes, at);
      } else if ((c >= 0x20 && c != 0x7F) || Fail("raw control byte " + std::to_string(c), at)) {
        at = TakeGlyph(bytes, at);
      }
    }
  }

  // Empty while everything fed was understood.
  const std::string& Fault() const { return fault_; }
  // U'?' for a cell never drawn or cleared.
  char32_t Glyph(int row, int column) const { return CellAt(row, column).glyph; }
  // The SGR sequence a cell was drawn with ("\x1b[0;97;41m"); empty for one
  // never drawn or cleared since.
  const std::string& Sgr(int row, int column) const { return sgrs_[CellAt(row, column).sgr]; }
  bool InSyncUpdate() const { return sync_; }
  bool CursorHidden() const { return hidden_; }

 private:
  struct Cell {
    char32_t glyph = U'?';
    std::size_t sgr = 0;  // in sgrs_
  };

  // Keeps the first fault; false, so that `ok || Fail(...)` builds the
  // message only when something is wrong.
  bool Fail(const std::string& what, std::size_t at) {
    if (fault_.empty()) fault_ = what + " at byte " + std::to_string(at);
    return false;
  }
  bool Check(bool ok, const char* what, std::size_t at, std::string_view detail = {}) {
    return ok || Fail(what + std::string(detail), at);
  }

  const Cell& CellAt(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }

  std::size_t Sequence(std::string_view bytes, std::size_t at) {
    if (!Check(at + 1 < bytes.size() && bytes[at + 1] == '[', "ESC not followed by [", at)) return at;
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?'))
      ++end;
    if (!Check(end < bytes.size(), "cut-off sequence", at)) return end;
    const std::string parameters(bytes.substr(at + 2, end - at - 2));
    switch (bytes[end]) {
      case 'H': {
        const std::size_t semicolon = parameters.find(';');
        const int row = parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon));
        const int column = semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1));
        if ((row >= 1 && row <= rows_ && column >= 1 && column <= columns_) ||
            Fail("cursor to " + parameters + " outside the terminal", at)) {
          row_ = row;
          column_ = column;
          pending_wrap_ = false;
        }
        break;
      }
      case 'J':
        if (Check(parameters == "2", "ED ", at, parameters))
          std::fill(cells_.begin(), cells_.end(), Cell{U' ', 0});
        break;
      case 'm':
        if (Check(parameters.find('?') == std::string::npos, "SGR ", at, parameters))
          current_sgr_ = SgrIndex(std::string(bytes.substr(at, end + 1 - at)));
        break;
      case 'h':
      case 'l':
        if (parameters == "?2026") {
          sync_ = bytes[end] == 'h';
        } else if (Check(parameters == "?25", "mode ", at, parameters)) {
          hidden_ = bytes[end] == 'l';
        }
        break;
      default:
        Fail(std::string("unexpected final byte ") + bytes[end], at);
    }
    return end + 1;
  }

  std::size_t TakeGlyph(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (!Check(length != 0 && at + length <= bytes.size(), "bad UTF-8 lead byte", at)) return at;
    char32_t glyph = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if (!Check((next & 0xC0) == 0x80, "bad UTF-8 continuation byte", at + i)) return at;
      glyph = (glyph << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!Check(glyph >= least[length] && glyph <= 0x10FFFF && !(glyph >= 0xD800 && glyph <= 0xDFFF),
               "overlong or invalid UTF-8", at) ||
        !(glyph >= 0xA0 || glyph < 0x7F || Fail("C1 control or DEL glyph " + std::to_string(glyph), at)))
      return at;
    Print(glyph, at);
    return at + length;
  }

  void Print(char32_t glyph, std::size_t at) {
    if (!Check(row_ != 0, "a glyph before the cursor was placed", at) ||
        !Check(sync_, "drawing outside a synchronized update", at))
      return;
    if (pending_wrap_) {
      if (!Check(row_ < rows_, "a glyph that would scroll the terminal", at)) return;
      ++row_;
      column_ = 1;
      pending_wrap_ = false;
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] = Cell{glyph, current_sgr_};
    if (column_ == columns_) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
  }

  // Cells keep the number of their SGR sequence, as a frame uses few.
  std::size_t SgrIndex(const std::string& sequence) {
    const auto found = std::find(sgrs_.begin(), sgrs_.end(), sequence);
    if (found != sgrs_.end()) return static_cast<std::size_t>(found - sgrs_.begin());
    sgrs_.push_back(sequence);
    return sgrs_.size() - 1;
  }

  int rows_, columns_;
  std::vector<Cell> cells_;
  std::vector<std::string> sgrs_{std::string(), "\x1b[0m"};
  std::size_t current_sgr_ = 1;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
  bool sync_ = false, hidden_ = false;
  std::string fault_;
};

}  // namespace qb::testing
