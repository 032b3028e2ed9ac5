/*
 * Writes a header row, then for each list line one row for its first area and one more for every
 * entry in its areas. Area names become finished CSV fields before the rows start, so the row
 * maker handed to WriteLinesInParts only reads them. It builds the text for a range of lines and
 * needs nothing from the other ranges.
 */
#include "dupelist/csv_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "dupelist/list_line.h"
#include "dupelist/list_writer.h"
#include "text/cp437.h"
#include "text/text.h"

namespace qb {

namespace {

// RFC 4180: a field holding a comma, a quote or a line end is quoted, its
// quotes doubled. Made once for each name and area name, which stand in many
// rows.
void MakeField(std::string_view text, std::string& field) {
  field.clear();
  const bool quoted = std::any_of(text.begin(), text.end(),
                                  [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
  if (!quoted) {
    field.append(text);
    return;
  }
  // A"B becomes "A""B"; commas and line ends stand unchanged between the quotes.
  field.push_back('"');
  for (char c : text) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  field.push_back('"');
}

// The row's fields after the name, from the area on.
void RowEnd(std::string& out, std::uint32_t area, std::string_view area_field, std::string_view first_area) {
  out += ',';
  out += NumberDigits(area).View();
  out += ',';
  out += area_field;
  out += ',';
  out += first_area;
  out += '\n';
}

}  // namespace

void WriteCsvList(const std::vector<ListLine>& lines, const std::vector<std::string>& area_names,
                  TaskTeam* team, BlockWriter& out) {
  std::vector<std::string> area_fields(area_names.size());
  for (std::size_t k = 0; k < area_names.size(); ++k) MakeField(Utf8FromCp437(area_names[k]), area_fields[k]);
  const auto area_field = [&](std::uint32_t area) -> std::string_view {
    // Area 1 reads area_fields[0]. Testing for 0 first keeps area - 1 from wrapping round, and a
    // number past the table leaves the name field empty while its row still appears.
    return area >= 1 && area <= area_fields.size() ? std::string_view(area_fields[area - 1])
                                                   : std::string_view();
  };

  out.Append("name,area,area_name,first_area\n");
  const auto rows = [&](std::size_t from, std::size_t end, std::string& text) {
    std::string name;
    std::string name_field;
    for (std::size_t k = from; k < end; ++k) {
      const ListLine& line = lines[k];
      name.clear();
      AppendDistinctUtf8FromCp437(line.name, name);
      MakeField(name, name_field);
      const NumberDigits first(line.first_area);
      // First area 2 with areas 5 and 7 gives three rows, for 2, 5 and 7, each with first_area 2.
      text += name_field;
      RowEnd(text, line.first_area, area_field(line.first_area), first.View());
      for (const std::uint32_t area : line.areas) {
        text += name_field;
        RowEnd(text, area, area_field(area), first.View());
      }
    }
  };
  WriteLinesInParts(team, lines.size(), rows, out);
}

}  // namespace qb
