#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/exit_memory.h"

namespace qb {

namespace {

// The size of a huge page on x86-64 and of the usual ones on arm64.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  // Under the sanitizers every block comes from the heap they watch.
  if (kFreeEverything || bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  // One huge page more than needed, so that the block can start on a huge
  // page's boundary; the rest is given back at once.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned != start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + size + kHugePage - (aligned + size); tail != 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: a system without huge pages maps the usual ones.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
  if (kFreeEverything || bytes < kLargeBlock) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedSize(bytes));
}

}  // namespace qb
