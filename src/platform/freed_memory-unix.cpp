#include <malloc.h>

#include "platform/freed_memory.h"

namespace qb {

void KeepFreedMemory() {
#ifdef __GLIBC__
  // glibc maps a large block on its own and unmaps it when it is freed, and
  // it hands the top of the heap back once that much of it is free. Taken
  // from the heap instead (up to the largest size glibc allows for it) and
  // kept there, a freed array's pages serve the next ones.
  constexpr int kLargestFromTheHeap = 32 << 20;
  constexpr int kKeptAtTheTop = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, kLargestFromTheHeap);
  mallopt(M_TRIM_THRESHOLD, kKeptAtTheTop);
#endif
}

}  // namespace qb
