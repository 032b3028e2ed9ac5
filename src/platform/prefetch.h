// Asks the cache for the line that holds `address` ahead of its use, for the
// loops that go through a large array in an order of their own (the name
// pool, the board's holdings). A hint: nothing changes where it is ignored.
#pragma once

namespace qb {

inline void Prefetch(const void* address) {
  __builtin_prefetch(address);
}

}  // namespace qb
