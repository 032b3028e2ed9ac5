#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qb {

int FileOps::OpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(dir_fd, path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t FileOps::PRead(int fd, void* buffer, size_t size, off_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, size, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileOps::Read(int fd, void* buffer, size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t FileOps::Write(int fd, const void* buffer, size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

int FileOps::FSync(int fd) { return ::fsync(fd); }

// close() is not retried on EINTR: on Linux the descriptor is gone either way.
int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::FStat(int fd, struct stat* status) { return ::fstat(fd, status); }

int FileOps::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  return ::renameat(old_dir_fd, old_path, new_dir_fd, new_path);
}

int FileOps::UnlinkAt(int dir_fd, const char* path, int flags) { return ::unlinkat(dir_fd, path, flags); }

bool FileOps::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return false;
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0;
}

FileOps& SystemFileOps() {
  static FileOps system;
  return system;
}

}  // namespace qb
