// The seam for every file operation of the program. Production code calls the
// system through SystemFileOps(); tests substitute a FileOps whose system
// calls fail on demand. Each operation returns what the POSIX call returns and
// leaves errno set on failure. The board is loaded on several threads, so
// calls may come from several at once. On Windows the same calls are made of
// Win32 ones, each failure given as the errno of the same meaning.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "platform/system_names.h"

namespace qb {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // A call that a signal interrupts (EINTR; the handlers do not restart
  // calls) is made again, so a signal never fails a file operation.
  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode);
  ssize_t PRead(int fd, void* buffer, size_t size, off_t offset);
  // For what may be a pipe (an option file given as <(...)).
  ssize_t Read(int fd, void* buffer, size_t size);
  ssize_t Write(int fd, const void* buffer, size_t size);
  // The same, but once a break or termination signal has come since
  // SignalsNoted() gave `since`, it fails with EINTR: for a write that a
  // reader who does not read may block for ever.
  ssize_t WriteUnlessStopped(int fd, const void* buffer, size_t size, unsigned since);
  int FSync(int fd);
  // EINTR counts as closed: Linux releases the descriptor before it reports
  // the interruption, and a second close could hit a descriptor opened since.
  int Close(int fd);
  int FStat(int fd, struct stat* status);
  // fcntl(F_SETFL): the file status flags such as O_NONBLOCK.
  int SetStatusFlags(int fd, int flags);
  // On Windows a file that another program holds open without sharing its
  // deletion cannot be replaced; the rename is tried a few times over a
  // second before it fails with EACCES.
  int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path);
  int UnlinkAt(int dir_fd, const char* path, int flags);
  // fstatat: what `path` names, or the link itself when `follow` is false.
  int StatAt(int dir_fd, const char* path, struct stat* status, bool follow);
  // An exclusive lock on the whole file (flock, LockFileEx), held until the
  // descriptor is closed; with `wait` false a lock that another holds fails
  // at once with EWOULDBLOCK.
  int Lock(int fd, bool wait);
  // A second descriptor of the same open file (its lock included), so that
  // the first can be closed and checked while the lock is still held.
  int Duplicate(int fd);
  // The entry names of a directory (without "." and ".."); false with errno set
  // when it cannot be read.
  bool ListDirectory(const std::string& path, std::vector<std::string>& names);

 protected:
  // The system calls themselves, made once each.
  virtual int SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode);
  virtual ssize_t SystemPRead(int fd, void* buffer, size_t size, off_t offset);
  virtual ssize_t SystemRead(int fd, void* buffer, size_t size);
  virtual ssize_t SystemWrite(int fd, const void* buffer, size_t size);
  virtual int SystemFSync(int fd);
  virtual int SystemClose(int fd);
  virtual int SystemFStat(int fd, struct stat* status);
  virtual int SystemSetStatusFlags(int fd, int flags);
  virtual int SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path);
  virtual int SystemUnlinkAt(int dir_fd, const char* path, int flags);
  virtual int SystemStatAt(int dir_fd, const char* path, struct stat* status, bool follow);
  virtual int SystemLock(int fd, bool wait);
  virtual int SystemDuplicate(int fd);
  virtual bool SystemListDirectory(const std::string& path, std::vector<std::string>& names);
};

FileOps& SystemFileOps();

// Whether an open or a listing failed for want of a file descriptor, of the
// process's (EMFILE) or the system's (ENFILE): the same call may pass once
// others are closed.
inline bool LacksDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

}  // namespace qb
