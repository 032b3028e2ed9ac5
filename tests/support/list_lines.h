// The expected text of VESTORN.LST, built field by field: a data line is the
// name right-aligned in 12 columns, then each area right-aligned in 6.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/program_texts.h"

namespace qb::testing {

inline std::string Field(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// One data line: the name, its first area and the areas found after it.
inline std::string Line(const std::string& name, const std::vector<unsigned>& areas) {
  std::string line = Field(name, 12);
  for (unsigned area : areas) line += Field(std::to_string(area), 6);
  return line;
}

// The whole list: header, data lines and, for a finished run, the footer.
inline std::string ListOf(const std::vector<std::string>& lines, std::optional<long long> tally) {
  std::string list = std::string(qb::kBanner) + "\r\n" + std::string(qb::kNoticeLine) +
                     "\r\n\r\nFileName     Found In These Areas\r\n------------";
  for (int group = 0; group < 10; ++group) list += " -----";
  list += "\r\n";
  for (const std::string& line : lines) list += line + "\r\n";
  if (tally) list += "\r\n" + std::to_string(*tally) + " Duplicates Found\r\n\r\n";
  return list;
}

}  // namespace qb::testing
