#include "platform/bounded_read.h"
#include "platform/system_names.h"

// Windows has no FIFO in the file system, and its reads never report that
// they would wait: a pipe's read waits in the read itself.
namespace qb {

bool IsNamedFifo(const struct stat&) {
  return false;
}

bool WaitToRead(int) {
  return true;
}

}  // namespace qb
