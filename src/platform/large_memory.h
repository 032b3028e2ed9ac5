// Memory for the few large arrays of a run (the name tables, the holdings and
// the other arrays by name). Where the system offers huge pages, a large block is
// asked to be backed by them: a run touches tens of megabytes once, and a
// page fault for every 4 KiB of them costs more than filling them.
#pragma once

#include <cstddef>

namespace qb {

// Blocks from this size on are mapped on their own, in huge pages where the
// system gives them; smaller ones come from the usual heap.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// `bytes` of uninitialised memory, aligned for any type; throws
// std::bad_alloc when there is none. FreeLarge takes it back with the same
// size.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes) noexcept;

}  // namespace qb
