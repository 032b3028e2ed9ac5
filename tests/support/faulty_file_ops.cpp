#include "faulty_file_ops.h"

#include <unistd.h>

#include <cerrno>

namespace qb::testing {

void FaultyFileOps::FailNth(FileCall call, int n, int error) {
  fail_at_[Index(call)] = counts_[Index(call)] + n;
  error_[Index(call)] = error;
}

bool FaultyFileOps::Fails(FileCall call) {
  int number = ++counts_[Index(call)];
  if (fail_at_[Index(call)] != number) return false;
  errno = error_[Index(call)];
  return true;
}

int FaultyFileOps::SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return Fails(FileCall::Open) ? -1 : FileOps::SystemOpenAt(dir_fd, path, flags, mode);
}

ssize_t FaultyFileOps::SystemPRead(int fd, void* buffer, size_t size, off_t offset) {
  return Fails(FileCall::Read) ? -1 : FileOps::SystemPRead(fd, buffer, size, offset);
}

ssize_t FaultyFileOps::SystemRead(int fd, void* buffer, size_t size) {
  return Fails(FileCall::Read) ? -1 : FileOps::SystemRead(fd, buffer, size);
}

ssize_t FaultyFileOps::SystemWrite(int fd, const void* buffer, size_t size) {
  return Fails(FileCall::Write) ? -1 : FileOps::SystemWrite(fd, buffer, size);
}

int FaultyFileOps::SystemFSync(int fd) {
  return Fails(FileCall::FSync) ? -1 : FileOps::SystemFSync(fd);
}

// A failed close still releases the descriptor, as close(2) does on Linux.
int FaultyFileOps::SystemClose(int fd) {
  if (Fails(FileCall::Close)) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return FileOps::SystemClose(fd);
}

int FaultyFileOps::SystemFStat(int fd, struct stat* status) {
  return Fails(FileCall::Stat) ? -1 : FileOps::SystemFStat(fd, status);
}

int FaultyFileOps::SystemSetStatusFlags(int fd, int flags) {
  return Fails(FileCall::Flags) ? -1 : FileOps::SystemSetStatusFlags(fd, flags);
}

int FaultyFileOps::SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd,
                                  const char* new_path) {
  return Fails(FileCall::Rename) ? -1 : FileOps::SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path);
}

int FaultyFileOps::SystemUnlinkAt(int dir_fd, const char* path, int flags) {
  return Fails(FileCall::Unlink) ? -1 : FileOps::SystemUnlinkAt(dir_fd, path, flags);
}

bool FaultyFileOps::SystemListDirectory(const std::string& path, std::vector<std::string>& names) {
  return Fails(FileCall::List) ? false : FileOps::SystemListDirectory(path, names);
}

}  // namespace qb::testing
