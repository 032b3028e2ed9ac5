// The seam for every file operation of the program. Production code calls the
// system through SystemFileOps(); tests substitute a FileOps that makes the
// n-th call of a kind fail with a chosen errno. Each call returns what the
// POSIX call returns and leaves errno set on failure. The board is loaded on
// several threads, so calls may come from several at once.
#pragma once

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace qb {

class FileOps {
 public:
  virtual ~FileOps() = default;

  virtual int OpenAt(int dir_fd, const char* path, int flags, mode_t mode);
  virtual ssize_t PRead(int fd, void* buffer, size_t size, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, size_t size);
  virtual int FSync(int fd);
  virtual int Close(int fd);
  virtual int FStat(int fd, struct stat* status);
  virtual int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path);
  virtual int UnlinkAt(int dir_fd, const char* path, int flags);
  // The entry names of a directory (without "." and ".."); false with errno set
  // when it cannot be read.
  virtual bool ListDirectory(const std::string& path, std::vector<std::string>& names);
};

FileOps& SystemFileOps();

}  // namespace qb
