#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/bounded_read.h"
#include "platform/signals.h"
#include "platform/system_names.h"

namespace qb {

bool IsNamedFifo(const struct stat& status) {
  if (!S_ISFIFO(status.st_mode)) return false;
  // The anonymous pipes all lie on the system's pipe file system: the device
  // of a pipe made here is theirs.
  static const dev_t pipe_device = [] {
    int ends[2];
    struct stat pipe_status {};
    if (::pipe(ends) != 0) return static_cast<dev_t>(-1);
    const int result = ::fstat(ends[0], &pipe_status);
    ::close(ends[0]);
    ::close(ends[1]);
    return result == 0 ? pipe_status.st_dev : static_cast<dev_t>(-1);
  }();
  return status.st_dev != pipe_device;
}

bool WaitToRead(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  while (::poll(&wanted, 1, -1) < 0) {
    if (errno != EINTR) return true;  // the read that follows reports the fault
    if (StopRequested()) return false;
  }
  return true;
}

}  // namespace qb
