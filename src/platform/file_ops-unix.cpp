#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
ssize_t FileOps::Write(int fd, const void* buffer, size_t size) {
  return Uninterrupted([&] { return SystemWrite(fd, buffer, size); });
}
int FileOps::FSync(int fd) {
  return Uninterrupted([&] { return SystemFSync(fd); });
}
int FileOps::Close(int fd) {
  const int result = SystemClose(fd);
  return result < 0 && errno == EINTR ? 0 : result;
}
int FileOps::FStat(int fd, struct stat* status) {
  return Uninterrupted([&] { return SystemFStat(fd, status); });
}
int FileOps::SetStatusFlags(int fd, int flags) {
  return Uninterrupted([&] { return SystemSetStatusFlags(fd, flags); });
}
int FileOps::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  return Uninterrupted([&] { return SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path); });
}
int FileOps::UnlinkAt(int dir_fd, const char* path, int flags) {
  return Uninterrupted([&] { return SystemUnlinkAt(dir_fd, path, flags); });
}
bool FileOps::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  for (;;) {
    if (SystemListDirectory(path, names)) return true;
    if (errno != EINTR) return false;
  }
}

int FileOps::SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  return ::openat(dir_fd, path, flags | O_CLOEXEC, mode);
}
ssize_t FileOps::SystemPRead(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}
ssize_t FileOps::SystemRead(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}
ssize_t FileOps::SystemWrite(int fd, const void* buffer, size_t size) {
  return ::write(fd, buffer, size);
}
int FileOps::SystemFSync(int fd) {
  return ::fsync(fd);
}
int FileOps::SystemClose(int fd) {
  return ::close(fd);
}
int FileOps::SystemFStat(int fd, struct stat* status) {
  return ::fstat(fd, status);
}
int FileOps::SystemSetStatusFlags(int fd, int flags) {
  return ::fcntl(fd, F_SETFL, flags);
}
int FileOps::SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  return ::renameat(old_dir_fd, old_path, new_dir_fd, new_path);
}
int FileOps::SystemUnlinkAt(int dir_fd, const char* path, int flags) {
  return ::unlinkat(dir_fd, path, flags);
}

bool FileOps::SystemListDirectory(const std::string& path, std::vector<std::string>& names) {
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
