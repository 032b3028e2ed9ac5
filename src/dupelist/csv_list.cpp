#include "dupelist/csv_list.h"

#include <cstdint>
#include <string>

#include "dupelist/list_line.h"
#include "dupelist/list_writer.h"
#include "text/cp437.h"
#include "text/text.h"

namespace qb {

namespace {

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
  Field(out, name);
  out.Append(',');
  out.Append(NumberDigits(area).View());
  out.Append(',');
  Field(out, area_name);
  out.Append(',');
  out.Append(first_area);
  out.Append('\n');
}

}  // namespace

void WriteCsvList(const std::vector<ListLine>& lines, const std::vector<std::string>& area_names,
                  BlockWriter& out) {
  std::vector<std::string> utf8_names;
  utf8_names.reserve(area_names.size());
  for (const std::string& name : area_names) utf8_names.push_back(Utf8FromCp437(name));
  const auto area_name = [&](std::uint32_t area) -> std::string_view {
    return area >= 1 && area <= utf8_names.size() ? std::string_view(utf8_names[area - 1])
                                                  : std::string_view();
  };

  out.Append("name,area,area_name,first_area\n");
  std::string name;
  for (const ListLine& line : lines) {
    name.clear();
    AppendDistinctUtf8FromCp437(line.name, name);
    const NumberDigits first(line.first_area);
    Row(out, name, line.first_area, area_name(line.first_area), first.View());
    for (const std::uint32_t area : line.areas) Row(out, name, area, area_name(area), first.View());
  }
}

}  // namespace qb
