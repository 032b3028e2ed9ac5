/*
 * Wraps the platform's System functions so that callers need not handle EINTR themselves. Most go
 * through Uninterrupted, which repeats the call until it succeeds or fails for another reason.
 * Close, WriteUnlessStopped and ListDirectory each need a different rule and have their own code.
 * The System functions must therefore report failure by a negative result, or false for the
 * listing, with errno set.
 */
#include "platform/file_ops.h"

#include <cerrno>

#include "platform/signals.h"

namespace qb {
namespace {

// Makes `call` again for as long as a signal interrupts it.
template <typename Call>
auto Uninterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

int FileOps::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return Uninterrupted([&] { return SystemOpenAt(dir_fd, path, flags, mode); });
}
ssize_t FileOps::PRead(int fd, void* buffer, size_t size, off_t offset) {
  return Uninterrupted([&] { return SystemPRead(fd, buffer, size, offset); });
}
ssize_t FileOps::Read(int fd, void* buffer, size_t size) {
  return Uninterrupted([&] { return SystemRead(fd, buffer, size); });
}
// May write fewer bytes than asked; only an interruption is repeated, so the caller has to send
// the rest.
ssize_t FileOps::Write(int fd, const void* buffer, size_t size) {
  return Uninterrupted([&] { return SystemWrite(fd, buffer, size); });
}
// `since` is a value of SignalsNoted() the caller took earlier. A signal noted after that ends the
// call with EINTR before the next write, while an EINTR without a newly noted signal goes round
// again.
ssize_t FileOps::WriteUnlessStopped(int fd, const void* buffer, size_t size, unsigned since) {
  for (;;) {
    // An interrupted pipe write that moved some bytes reports them, not EINTR.
    if (SignalsNoted() != since) {
      errno = EINTR;
      return -1;
    }
    const ssize_t result = SystemWrite(fd, buffer, size);
    if (result >= 0 || errno != EINTR) return result;
  }
}
int FileOps::FSync(int fd) {
  return Uninterrupted([&] { return SystemFSync(fd); });
}
int FileOps::Close(int fd) {
  const int result = SystemClose(fd);
  // Not repeated: on Linux the descriptor is already released when close() is interrupted, and a
  // second close could hit a file another thread has just opened under the same number.
  return result < 0 && errno == EINTR ? 0 : result;
}
int FileOps::FStat(int fd, struct stat* status) {
  return Uninterrupted([&] { return SystemFStat(fd, status); });
}
int FileOps::SetStatusFlags(int fd, int flags) {
  return Uninterrupted([&] { return SystemSetStatusFlags(fd, flags); });
}
int FileOps::UnlinkAt(int dir_fd, const char* path, int flags) {
  return Uninterrupted([&] { return SystemUnlinkAt(dir_fd, path, flags); });
}
int FileOps::StatAt(int dir_fd, const char* path, struct stat* status, bool follow) {
  return Uninterrupted([&] { return SystemStatAt(dir_fd, path, status, follow); });
}
int FileOps::Lock(int fd, bool wait) {
  return Uninterrupted([&] { return SystemLock(fd, wait); });
}
int FileOps::Duplicate(int fd) {
  return Uninterrupted([&] { return SystemDuplicate(fd); });
}
bool FileOps::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  // Uninterrupted does not fit a bool, since false converts to 0 and would pass its `>= 0` test as
  // success. Starting over is harmless because the listing clears `names` first.
  for (;;) {
    if (SystemListDirectory(path, names)) return true;
    if (errno != EINTR) return false;
  }
}

FileOps& SystemFileOps() {
  // One instance for the whole process, made on the first call.
  static FileOps system;
  return system;
}

}  // namespace qb
