// Interned names: every distinct byte string gets one id, so a scan compares
// and looks up numbers instead of strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class NamePool {
 public:
  NamePool();

  // The id of `name`, adding it when it is new. Ids count up from 0.
  std::uint32_t Intern(std::string_view name);
  // Views stay valid until the next Intern call.
  std::string_view Name(std::uint32_t id) const {
    return {bytes_.data() + starts_[id], starts_[id + 1] - starts_[id]};
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(hashes_.size()); }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  void Grow();

  std::string bytes_;                 // all names, back to back
  std::vector<std::size_t> starts_;   // id -> offset in bytes_, plus the end
  std::vector<std::size_t> hashes_;   // id -> hash, so growing never rehashes bytes
  std::vector<std::uint32_t> slots_;  // open addressing: id or kFree
};

}  // namespace qb
