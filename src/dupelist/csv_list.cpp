#include "dupelist/csv_list.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "dupelist/dupe_list.h"
#include "dupelist/machine_lists.h"

namespace qb {

namespace {

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kAreaWidth = 6;

std::string_view Digits(std::uint32_t area, char (&text)[16]) {
  const auto end = std::to_chars(text, text + sizeof text, area).ptr;
  return {text, static_cast<std::size_t>(end - text)};
}

// The width an area field takes on the text line.
std::size_t FieldWidth(std::uint32_t area) {
  char text[16];
  const std::size_t digits = Digits(area, text).size();
  return digits < kAreaWidth ? kAreaWidth : digits;
}

// RFC 4180: a field holding a comma, a quote or a line end is quoted, its
// quotes doubled.
void Field(BlockWriter& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.Append(text);
    return;
  }
  out.Append('"');
  for (char c : text) {
    if (c == '"') out.Append('"');
    out.Append(c);
  }
  out.Append('"');
}

void Row(BlockWriter& out, std::string_view name, std::uint32_t area, std::string_view area_name,
         std::string_view first_area) {
  char text[16];
  Field(out, name);
  out.Append(',');
  out.Append(Digits(area, text));
  out.Append(',');
  Field(out, area_name);
  out.Append(',');
  out.Append(first_area);
  out.Append('\n');
}

}  // namespace

void WriteCsvList(const DupeList& list, BlockWriter& out) {
  const MachineLists& lists = list.Machine;
  std::vector<std::string> area_names;
  area_names.reserve(lists.AreaNames.size());
  for (const std::string& name : lists.AreaNames) area_names.push_back(Utf8FromCp437(name));
  const auto area_name = [&](std::uint32_t area) -> std::string_view {
    return area >= 1 && area <= area_names.size() ? std::string_view(area_names[area - 1])
                                                  : std::string_view();
  };

  out.Append("name,area,area_name,first_area\n");
  const ListRecord& record = lists.Record;
  for (std::size_t line = 0; line < record.LineCount(); ++line) {
    const std::string name = Utf8FromCp437(record.Name(line));
    const std::uint32_t first = record.FirstArea(line);
    char first_text[16];
    const std::string_view first_digits = Digits(first, first_text);
    Row(out, name, first, area_name(first), first_digits);
    // The text line takes a field while it stays within its 255 characters;
    // the fields past that are counted but not on it, so not here either.
    std::size_t length = std::max(record.Name(line).size(), kNameWidth) + FieldWidth(first);
    record.ForEachRun(line, [&](std::uint32_t area, std::int64_t count) {
      const std::size_t width = FieldWidth(area);
      for (; count > 0 && length + width <= kMaxListLine; --count) {
        Row(out, name, area, area_name(area), first_digits);
        length += width;
      }
    });
  }
}

}  // namespace qb
