#include "platform/large_memory.h"

#include <new>

namespace qb {

// Large pages need a privilege that a console tool is not given; the heap
// serves every block.
void* AllocateLarge(std::size_t bytes) {
  return ::operator new(bytes);
}

void FreeLarge(void* block, std::size_t) noexcept {
  ::operator delete(block);
}

}  // namespace qb
