// The board's names by dense id, held in the pools they were interned in: the
// loader's shards become the table as they are, without copying a name. A
// name's id is its pool's first id (the sizes of the pools before it, added
// up) plus its id in the pool.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/ids.h"
#include "text/name_pool.h"

namespace qb {

class NameTable {
 public:
  NameTable() : pools_(1), firsts_{0, 0} {}

  std::uint32_t Size() const { return firsts_.back(); }
  // Views stay valid until the next Intern call.
  std::string_view Name(NameId id) const {
    const std::size_t pool = PoolOf(id.value);
    return pools_[pool].Name(id.value - firsts_[pool]);
  }

  // As NamePool's.
  void FetchStart(NameId id) const {
    const std::size_t pool = PoolOf(id.value);
    pools_[pool].FetchStart(id.value - firsts_[pool]);
  }
  void FetchBytes(NameId id) const {
    const std::size_t pool = PoolOf(id.value);
    pools_[pool].FetchBytes(id.value - firsts_[pool]);
  }

  // The id of `name` in a table of one pool, adding it when it is new: for
  // tables built name by name. A table of several pools cannot tell whether
  // another pool holds the name, and refuses.
  NameId Intern(std::string_view name);
  // Puts `pool`, whose names no pool held has, after the others; gives the id
  // of its first name.
  NameId AddPool(NamePool pool);

 private:
  std::size_t PoolOf(std::uint32_t id) const {
    if (pools_.size() == 1) return 0;
    // The last pool that begins at or before `id`: past the empty ones.
    const auto after = std::upper_bound(firsts_.begin(), firsts_.end(), id);
    return static_cast<std::size_t>(after - firsts_.begin()) - 1;
  }

  std::vector<NamePool> pools_;
  std::vector<std::uint32_t> firsts_;  // by pool, plus the end
};

}  // namespace qb
