/*
 * The System functions pass their arguments to a POSIX call and leave its result and errno as they
 * are, so the wrappers in file_ops.cpp can decide about trying again. RenameAt has its own retry
 * loop here, because the Win32 side repeats a rename for another reason. SystemListDirectory is
 * the one that takes several calls and must keep errno intact across them.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The file operations on POSIX: each one system call.
namespace qb {

int FileOps::RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  for (;;) {
    const int result = SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path);
    if (result == 0 || errno != EINTR) return result;
  }
}

int FileOps::SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  // Close-on-exec is added whatever the caller passes, so no descriptor opened here leaks into a
  // program started later.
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
  // F_SETFL replaces the status flags as a whole: one the caller wants to keep, such as O_APPEND,
  // must be passed again.
  return ::fcntl(fd, F_SETFL, flags);
}
int FileOps::SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) {
  return ::renameat(old_dir_fd, old_path, new_dir_fd, new_path);
}
int FileOps::SystemUnlinkAt(int dir_fd, const char* path, int flags) {
  return ::unlinkat(dir_fd, path, flags);
}
int FileOps::SystemStatAt(int dir_fd, const char* path, struct stat* status, bool follow) {
  return ::fstatat(dir_fd, path, status, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}
int FileOps::SystemLock(int fd, bool wait) {
  // Without `wait`, a lock held elsewhere fails at once with EWOULDBLOCK.
  return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
}
int FileOps::SystemDuplicate(int fd) {
  // Takes the lowest free number, as dup() does, but with close-on-exec already set.
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool FileOps::SystemListDirectory(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return false;
  names.clear();
  // readdir() returns null both at the end and on an error; only an errno cleared beforehand tells
  // them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  int error = errno;
  ::closedir(dir);
  // closedir() may change errno, so the loop's value is put back for the caller, who tests it for
  // EINTR.
  errno = error;
  return error == 0;
}

}  // namespace qb
