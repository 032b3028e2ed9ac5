// Interned names: every distinct byte string gets one id, dense from 0, so
// that the board's names are compared and looked up as numbers, and the list
// finds a name's line by its id. An open-addressing table over the names'
// bytes kept back to back: a lookup costs a probe or two of a small table and
// no node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefetch.h"
#include "platform/unwritten_vector.h"

namespace qb {

class NamePool {
 public:
  NamePool();

  // The hash a pool keeps of each name.
  static std::uint32_t Hash(std::string_view name);

  // The id of `name`, adding it when it is new. Ids count up from 0.
  std::uint32_t Intern(std::string_view name);
  // The id of `name`, or kNotHeld when the pool does not hold it.
  static constexpr std::uint32_t kNotHeld = UINT32_MAX;
  std::uint32_t Lookup(std::string_view name) const;
  // The same for a name whose Hash is known.
  std::uint32_t Intern(std::string_view name, std::uint32_t hash);
  // ids[k] := Intern(names[k]) for each k in turn. The table slots of the
  // names are fetched ahead, so a long run of names waits less on memory.
  void InternEach(std::span<const std::string_view> names, std::uint32_t* ids);
  // The same with each name's Hash given.
  void InternEach(std::span<const std::string_view> names, const std::uint32_t* hashes, std::uint32_t* ids);
  // Views stay valid until the next Intern call.
  std::string_view Name(std::uint32_t id) const {
    return {bytes_.data() + starts_[id], starts_[id + 1] - starts_[id]};
  }
  // For a caller about to read many names: asks the cache for where name
  // `id` is kept, and, once that has come, for its bytes.
  void FetchStart(std::uint32_t id) const { Prefetch(starts_.data() + id); }
  void FetchBytes(std::uint32_t id) const { Prefetch(bytes_.data() + starts_[id]); }
  // Makes room for `names` names of `bytes` bytes in all beyond the present
  // ones, so that adding them moves nothing already held and never grows the
  // table. The room for the names is only address space until it is used; if
  // the system refuses it, the pool grows as it goes instead.
  void Reserve(std::size_t names, std::size_t bytes);
  std::size_t Bytes() const { return bytes_.size(); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(starts_.size() - 1); }

 private:
  // A slot holds an id in its low bits (as many as the table's size needs)
  // and, in the bits above, the same bits of the name's hash, so a probe
  // rarely looks at the bytes of another name; four bytes a slot keep the
  // table small. Ids stay below the table's size, so a free slot (all ones)
  // never looks like a used one.
  static constexpr std::uint32_t kFree = UINT32_MAX;

  std::uint32_t Find(std::string_view name, std::uint32_t hash);
  template <typename HashOf>
  void InternEachWith(std::span<const std::string_view> names, HashOf hash_of, std::uint32_t* ids);
  void Grow();
  // Puts every name held in a new table of `size` slots (a power of two).
  void Rehash(std::size_t size);

  UnwrittenVector<char> bytes_;  // all names, back to back
  // id -> offset in bytes_, plus the end. Four bytes an offset halve what
  // the largest table of a run costs; 4 GiB of distinct names would take
  // more than that of index files and many times that of memory.
  UnwrittenVector<std::uint32_t> starts_;
  UnwrittenVector<std::uint32_t> hashes_;  // id -> hash, so growing never hashes a name again
  UnwrittenVector<std::uint32_t> slots_;   // open addressing, at most 70 % full
};

}  // namespace qb
