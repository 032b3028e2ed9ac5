/*
 * Keeps an earlier list's names in a set for lookup, with pointers to them in first-seen order,
 * and finds those a new list lacks.
 */
#include "dupelist/earlier_names.h"

#include "dupelist/list_line.h"
#include "text/cp437.h"

namespace qb {

void EarlierNames::Add(std::string name) {
  const auto [place, added] = set_.insert(std::move(name));
  if (added) order_.push_back(&*place);
}

std::string JsonListedName(const ListLine& line) {
  std::string name;
  AppendDistinctUtf8FromCp437(line.name, name);
  return name;
}

std::vector<std::string_view> GoneNames(const std::vector<ListLine>& lines, const EarlierNames& earlier) {
  std::unordered_set<std::string> now;
  now.reserve(lines.size());
  for (const ListLine& line : lines) now.insert(JsonListedName(line));
  std::vector<std::string_view> gone;
  // Walking order_ keeps the earlier list's order. The views point into `earlier`, which must
  // outlive the result.
  for (const std::string* name : earlier.order_)
    if (now.count(*name) == 0) gone.push_back(*name);
  return gone;
}

}  // namespace qb
