#include "platform/freed_memory.h"

namespace qb {

// The Windows heap keeps the blocks it is given back for later allocations.
void KeepFreedMemory() {}

}  // namespace qb
