#include "board/name_table.h"

#include <stdexcept>
#include <utility>

namespace qb {

NameId NameTable::Intern(std::string_view name) {
  if (pools_.size() != 1) throw std::logic_error("NameTable: Intern on a table of several pools");
  const NameId id{pools_[0].Intern(name)};
  firsts_.back() = pools_[0].Size();
  return id;
}

NameId NameTable::AddPool(NamePool pool) {
  const std::uint32_t first = Size();
  if (std::uint64_t{first} + pool.Size() >= UINT32_MAX)
    throw std::length_error("more names than their ids hold");
  // Room first, so that a failure leaves the table as it was.
  firsts_.reserve(firsts_.size() + 1);
  pools_.reserve(pools_.size() + 1);
  firsts_.push_back(first + pool.Size());
  pools_.push_back(std::move(pool));
  return {first};
}

}  // namespace qb
