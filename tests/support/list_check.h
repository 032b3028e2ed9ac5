// Reads a VESTORN.LST back by its format and says what is wrong with it: the
// five header lines, data lines of a name field and 6-column area fields, an
// optional footer, CR LF after every line and no line over 255 bytes. Header
// only, so the fuzz targets (built without GoogleTest) can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qb::testing {

inline const std::vector<std::string>& ListHeaderLines() {
  static const std::vector<std::string> lines = {
      "Quellbrand v2.00",
      "Lists file names found in more than one file area",
      "",
      "FileName     Found In These Areas",
      "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----",
  };
  return lines;
}

struct ListLine {
  std::string text;             // without CR LF
  std::size_t name_width = 12;  // bytes of the name field
  std::uint32_t first_area = 0;
  std::vector<std::uint32_t> others;  // whole area fields after the first
  bool cut = false;                   // ends in a partial field at the 255-byte limit
};

struct ParsedList {
  bool has_header = false;
  std::vector<ListLine> lines;
  bool has_footer = false;
  long long tally = -1;  // from the footer
  // Fields beyond the first on all data lines (a cut field counts as one).
  long long FieldCount() const {
    long long count = 0;
    for (const ListLine& line : lines)
      count += static_cast<long long>(line.others.size()) + (line.cut ? 1 : 0);
    return count;
  }
  // Whether a line is too full to take another whole field, so that later
  // matches for it counted without a field.
  bool AnyFull() const {
    for (const ListLine& line : lines)
      if (line.cut || line.text.size() + 6 > 255) return true;
    return false;
  }
};

namespace list_detail {

// A 6-column area field: blanks, then 1 to 5 digits, at least one blank first.
inline bool AreaField(std::string_view field, std::uint32_t& area) {
  if (field.size() != 6) return false;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == 0 || i == field.size()) return false;
  std::uint32_t value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(field[i] - '0');
  }
  if (value == 0 || field[6 - std::to_string(value).size() - 1] != ' ') return false;
  area = value;
  return true;
}

inline bool ParseFields(const std::string& text, std::size_t name_width, ListLine& line) {
  if (text.size() < name_width + 12) return false;
  line = ListLine{};
  line.text = text;
  line.name_width = name_width;
  std::size_t at = name_width;
  if (!AreaField(std::string_view(text).substr(at, 6), line.first_area)) return false;
  at += 6;
  while (at + 6 <= text.size()) {
    std::uint32_t area = 0;
    if (!AreaField(std::string_view(text).substr(at, 6), area)) return false;
    line.others.push_back(area);
    at += 6;
  }
  if (at != text.size()) {
    // Only the 255-byte limit leaves a partial field, and it is blanks or the
    // front of a right-justified number.
    if (text.size() != 255) return false;
    line.cut = true;
  }
  return !line.others.empty() || line.cut;
}

// The name-field widths a line could have: 12, or a longer name written whole.
inline std::vector<std::size_t> NameWidths(const std::string& text, const std::set<std::string>* names) {
  std::vector<std::size_t> widths;
  if (names == nullptr) {
    widths.push_back(12);
    return widths;
  }
  for (const std::string& name : *names) {
    if (name.empty()) continue;
    std::string field = name.size() < 12 ? std::string(12 - name.size(), ' ') + name : name;
    if (text.compare(0, field.size(), field) == 0) widths.push_back(field.size());
  }
  return widths;
}

}  // namespace list_detail

// Parses `bytes`; gives "" when the list is well formed, else what is wrong.
// `names`, when given, are the names the list may hold (to find the width of
// name fields longer than 12 bytes). A list without footer is well formed.
inline std::string ParseList(std::string_view bytes, ParsedList& out,
                             const std::set<std::string>* names = nullptr) {
  out = ParsedList{};
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) return "torn last line (no CR LF) at byte " + std::to_string(at);
    std::string line(bytes.substr(at, end - at));
    if (line.size() > 255) return "line of " + std::to_string(line.size()) + " bytes";
    if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos)
      return "bare CR or LF in line " + std::to_string(lines.size() + 1);
    lines.push_back(std::move(line));
    at = end + 2;
  }
  if (lines.empty()) return "empty list";
  const std::vector<std::string>& header = ListHeaderLines();
  if (lines.size() < header.size()) return "short header";
  for (std::size_t i = 0; i < header.size(); ++i)
    if (lines[i] != header[i]) return "header line " + std::to_string(i + 1) + " is \"" + lines[i] + "\"";
  out.has_header = true;

  std::size_t data_end = lines.size();
  if (lines.size() >= header.size() + 3 && lines.back().empty() && lines[lines.size() - 3].empty()) {
    const std::string& tally_line = lines[lines.size() - 2];
    const std::string suffix = " Duplicates Found";
    if (tally_line.size() > suffix.size() &&
        tally_line.compare(tally_line.size() - suffix.size(), suffix.size(), suffix) == 0) {
      const std::string digits = tally_line.substr(0, tally_line.size() - suffix.size());
      if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10 ||
          (digits.size() > 1 && digits[0] == '0'))
        return "footer tally \"" + digits + "\"";
      out.has_footer = true;
      out.tally = std::stoll(digits);
      data_end = lines.size() - 3;
    }
  }
  for (std::size_t i = header.size(); i < data_end; ++i) {
    bool parsed = false;
    for (std::size_t width : list_detail::NameWidths(lines[i], names)) {
      ListLine line;
      if (list_detail::ParseFields(lines[i], width, line)) {
        out.lines.push_back(std::move(line));
        parsed = true;
        break;
      }
    }
    if (!parsed) return "data line " + std::to_string(i + 1) + " is \"" + lines[i] + "\"";
  }
  return "";
}

// The name of a data line as the list shows it: the name field without its
// leading fill.
inline std::string LineName(const ListLine& line) {
  std::string field = line.text.substr(0, line.name_width);
  if (line.name_width > 12) return field;
  std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

// Whether `earlier` is the list `later` was at some match before: the same
// lines or a front part of them, each line the same or cut at a field boundary
// (a line is never shorter than its two first fields).
inline std::string IsEarlierStateOf(const ParsedList& earlier, const ParsedList& later) {
  if (earlier.lines.size() > later.lines.size()) return "more data lines than the finished list";
  for (std::size_t i = 0; i < earlier.lines.size(); ++i) {
    const std::string& a = earlier.lines[i].text;
    const std::string& b = later.lines[i].text;
    if (a.size() > b.size() || b.compare(0, a.size(), a) != 0)
      return "data line " + std::to_string(i + 1) + " \"" + a + "\" is not a front part of \"" + b + "\"";
  }
  return "";
}

}  // namespace qb::testing
