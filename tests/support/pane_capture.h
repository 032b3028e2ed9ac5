// What a tmux pane shows, cell by cell: the capture of a pane read back into
// glyphs and DOS attributes, and the status screen expected after one console
// line at an end that leaves the cursor below the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "expected_frame.h"

namespace qb::testing {

// A string quoted for the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct PaneCell {
  char32_t glyph = U'?';
  int attribute = -1;
};

// Reads capture-pane -e output: UTF-8 text and SGR colours, line by line. A
// cell in the terminal's default colours has attribute -1 unless the caller
// says which DOS colours the defaults stand for.
inline std::vector<std::vector<PaneCell>> ParseCapture(const std::string& capture,
                                                       int default_foreground = -1,
                                                       int default_background = -1) {
  static constexpr int kDosColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<std::vector<PaneCell>> rows(1);
  int foreground = default_foreground, background = default_background;
  bool blink = false;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::string parameters = capture.substr(i + 2, end - i - 2);
        if (parameters.empty()) parameters = "0";
        std::size_t at = 0;
        while (at <= parameters.size()) {
          const std::size_t next = parameters.find(';', at);
          const int code = std::atoi(parameters.substr(at, next - at).c_str());
          if (code == 0)
            foreground = default_foreground, background = default_background, blink = false;
          else if (code == 5)
            blink = true;
          else if (code == 25)
            blink = false;
          else if (code >= 30 && code <= 37)
            foreground = kDosColour[code - 30];
          else if (code >= 90 && code <= 97)
            foreground = 8 + kDosColour[code - 90];
          else if (code >= 40 && code <= 47)
            background = kDosColour[code - 40];
          else if (code == 39)
            foreground = default_foreground;
          else if (code == 49)
            background = default_background;
          if (next == std::string::npos) break;
          at = next + 1;
        }
      }
      i = end + 1;
    } else {
      char32_t glyph = c;
      std::size_t length = 1;
      if (c >= 0xF0)
        glyph = c & 0x07, length = 4;
      else if (c >= 0xE0)
        glyph = c & 0x0F, length = 3;
      else if (c >= 0xC0)
        glyph = c & 0x1F, length = 2;
      for (std::size_t k = 1; k < length && i + k < capture.size(); ++k)
        glyph = (glyph << 6) | (capture[i + k] & 0x3F);
      const int attribute =
          foreground < 0 || background < 0 ? -1 : foreground | background << 4 | (blink ? 0x80 : 0);
      rows.back().push_back({glyph, attribute});
      i += length;
    }
  }
  return rows;
}

// The status frame, then one console line written on row 25 in 0x7F and its
// line end scrolling everything up, then the move to the line below the
// screen scrolling it once more.
inline std::vector<std::vector<PaneCell>> ExpectedScreen(bool ignore_extensions, bool single_area,
                                                         const std::string& line) {
  std::vector<std::vector<PaneCell>> rows;
  for (const auto& frame_row : qb::testing::StatusFrame(ignore_extensions, single_area)) {
    std::vector<PaneCell>& row = rows.emplace_back();
    for (const qb::testing::ExpectedCell& cell : frame_row)
      row.push_back({static_cast<char32_t>(static_cast<unsigned char>(cell.character)), cell.attribute});
  }
  for (std::size_t column = 0; column < line.size(); ++column)
    rows[24][column] = {static_cast<char32_t>(line[column]), 0x7F};
  // The line end scrolls: row 1 leaves, a blank row 25 comes in. Then the
  // cursor goes to the line below row 25, in the terminal's own colours: the
  // 25-row pane scrolls once more.
  std::vector<std::vector<PaneCell>> shown(rows.begin() + 2, rows.end());
  shown.emplace_back(80, PaneCell{U' ', 0x7F});
  return shown;
}

// The rows 1 to 24 of a capture, 80 cells each, against the expected screen:
// the text of each row, and each cell's attribute.
inline void ExpectTopRows(const std::vector<std::vector<PaneCell>>& shown,
                          const std::vector<std::vector<PaneCell>>& expected) {
  ASSERT_GE(shown.size(), 24u);
  for (int row = 0; row < 24; ++row) {
    ASSERT_EQ(shown[row].size(), 80u) << "row " << row + 1;
    std::u32string want_text, got_text;
    for (int column = 0; column < 80; ++column) {
      want_text += expected[row][column].glyph;
      got_text += shown[row][column].glyph;
      EXPECT_EQ(shown[row][column].attribute, expected[row][column].attribute)
          << "row " << row + 1 << ", column " << column + 1;
    }
    EXPECT_TRUE(want_text == got_text) << "row " << row + 1;
  }
}

}  // namespace qb::testing
