// One data line of the list and its text: the name right-aligned in 12
// characters (CR, LF and Ctrl-Z shown as '?'), then the first area's field and
// the other areas' fields, each right-aligned in 6.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace qb {

// The longest line that an appended area field may produce.
inline constexpr std::size_t kMaxListLine = 255;
// The field a name is right-aligned in; a longer name is written whole.
inline constexpr std::size_t kNameWidth = 12;
// The field an area number is right-aligned in.
inline constexpr std::size_t kAreaWidth = 6;

// Matches of lines appended together (AppendLines), in the order they came:
// `count` matches of line `line` (counted from the first appended) with area
// `other_area`.
struct LineMatches {
  std::uint32_t line;
  std::uint32_t other_area;
  std::uint64_t count;
};

struct ListLine {
  std::string name;  // as stored in the index
  std::uint32_t first_area;
  std::uint32_t width;               // the length of its text
  std::vector<std::uint32_t> areas;  // the other areas whose fields it takes, in order
};

// The characters the field of `area` takes: its digits, at least 6. Counted,
// not written out: the walk asks for every match.
inline std::uint32_t FieldWidth(std::uint32_t area) {
  auto width = static_cast<std::uint32_t>(kAreaWidth);
  for (std::uint64_t digits_from = 1000000; area >= digits_from; digits_from *= 10) ++width;
  return width;
}

// How full a line is, in the characters of its text: the rules the list
// follows, for a caller that works out ahead of it when lines fill. The width
// of a new line of `name` under `area` with the field of `other_area`:
inline std::uint32_t NewLineWidth(std::string_view name, std::uint32_t area, std::uint32_t other_area) {
  // The name is written whole, up to the 255 characters of a text; the first
  // two fields always follow it.
  const std::size_t name_width = std::clamp(name.size(), kNameWidth, kMaxShortString);
  return static_cast<std::uint32_t>(name_width) + FieldWidth(area) + FieldWidth(other_area);
}
// How many of `count` fields of `other_area` a line of `width` still takes whole.
inline std::uint64_t FieldsThatFit(std::uint32_t width, std::uint32_t other_area, std::uint64_t count) {
  const std::uint64_t room = width < kMaxListLine ? (kMaxListLine - width) / FieldWidth(other_area) : 0;
  return std::min(count, room);
}

// A new line of `name` under `area` with the field of its first match, with
// `other_area`, and room for a few more: most lines take some.
inline ListLine NewListLine(std::string_view name, std::uint32_t area, std::uint32_t other_area) {
  ListLine line{std::string(name), area, NewLineWidth(name, area, other_area), {}};
  line.areas.reserve(4);
  line.areas.push_back(other_area);
  return line;
}
// Adds as many of `count` fields of `other_area` as `line` still takes whole;
// gives how many.
inline std::uint64_t AddFields(ListLine& line, std::uint32_t other_area, std::uint64_t count) {
  const std::uint64_t taken = FieldsThatFit(line.width, other_area, count);
  line.areas.insert(line.areas.end(), taken, other_area);
  line.width += static_cast<std::uint32_t>(taken) * FieldWidth(other_area);
  return taken;
}

// Makes the text of data lines. Most fields repeat a few areas, so each area's
// field is made once and copied after that.
class LineText {
 public:
  // The text of `line`, without its line end; valid until the next call.
  std::string_view Of(const ListLine& line);

 private:
  struct Field {
    std::uint32_t area = 0;
    std::uint32_t size = 0;  // 0: not made yet
    char text[12];
  };
  void AppendField(std::uint32_t area);
  const Field& FieldOf(std::uint32_t area);

  // A name of up to 255 characters and two fields of up to 10 digits, or
  // fields up to 255 characters; and room to copy a whole Field::text past that.
  char text_[kMaxListLine + 20 + sizeof(Field::text)];
  std::size_t size_ = 0;
  // By area, modulo their number: enough for the areas of a large board.
  std::vector<Field> fields_ = std::vector<Field>(4096);
};

}  // namespace qb
