// The status frame as the screen layout draws it, cell by cell: the oracle of
// the status display's unit test and of the real program in a tmux pane. It is
// written from the layout, not from the program's code or constants, so a
// wrong text or attribute in the program cannot slip into both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qb::testing {

struct ExpectedCell {
  char character = ' ';
  std::uint8_t attribute = 0x07;
};

// 25 rows of 80 cells; frame[row - 1][column - 1].
using ExpectedFrame = std::vector<std::vector<ExpectedCell>>;

inline ExpectedFrame StatusFrame(bool ignore_extensions, bool single_area) {
  ExpectedFrame frame(25, std::vector<ExpectedCell>(80));
  auto fill = [&](int row, std::uint8_t attribute) {
    for (ExpectedCell& cell : frame[row - 1]) cell = {' ', attribute};
  };
  auto put = [&](int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char c : text) frame[row - 1][column++ - 1] = {c, attribute};
  };
  constexpr std::string_view notice = "Lists file names found in more than one file area";
  fill(1, 0x4F);
  fill(2, 0x7F);
  fill(25, 0x7F);
  put(1, 33, "Quellbrand v2.00", 0x4F);
  put(2, 41 - static_cast<int>(notice.size() / 2), notice, 0x70);
  put(25, 27, "Hit ESCAPE To Abort Scanning", 0x70);
  put(8, 10, "Current Area  :", 0x02);
  put(10, 10, "Current File  :", 0x02);
  put(12, 10, "Checking Area :", 0x02);
  put(14, 10, "Dupes Found   :", 0x02);
  if (ignore_extensions) put(4, 28, "File Extentions Are Ignored", 0x0F);
  if (single_area) put(5, 29, "Scanning Single Area Only", 0x0F);
  return frame;
}

}  // namespace qb::testing
