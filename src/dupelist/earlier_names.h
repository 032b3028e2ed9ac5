// The names of an earlier run's list, as its JSON form lists them, so that a
// run can tell which of its names are new and which of the earlier ones are
// gone.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qb {

struct ListLine;

class EarlierNames {
 public:
  // The next name of the earlier list; a name it listed twice counts once.
  void Add(std::string name);
  bool Has(std::string_view name) const { return set_.count(std::string(name)) != 0; }
  std::size_t Size() const { return order_.size(); }
  // Calls `take` with each name, in the earlier list's order.
  template <typename Take>
  void ForEach(Take&& take) const {
    for (const std::string* name : order_) take(std::string_view(*name));
  }

 private:
  friend std::vector<std::string_view> GoneNames(const std::vector<ListLine>& lines,
                                                 const EarlierNames& earlier);
  std::unordered_set<std::string> set_;
  std::vector<const std::string*> order_;  // into set_, whose nodes stay put
};

// A line's name as the JSON form lists it (a UTF-8 glyph for every byte): the
// form the two lists are compared by.
std::string JsonListedName(const ListLine& line);

// The earlier names that none of `lines` holds, in the earlier list's order.
std::vector<std::string_view> GoneNames(const std::vector<ListLine>& lines, const EarlierNames& earlier);

}  // namespace qb
