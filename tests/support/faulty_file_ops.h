// File operations that fail on demand: a test makes the n-th system call of a
// kind (counted from when the failure is armed) fail with a chosen errno, or
// the n-th such call on one file. Every other call goes to the system. A call
// failed with EINTR is made again by FileOps and counted again. Calls may come
// from several threads at once, as when the board is loaded.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "platform/file_ops.h"

namespace qb::testing {

enum class FileCall { Open, Read, Write, FSync, Close, Stat, Flags, Rename, Unlink, List, kCount };

class FaultyFileOps : public qb::FileOps {
 public:
  // The n-th next call (1-based) of `call` fails with `error`. With `file`,
  // the n-th of those on a file whose path ends in `file`: an open's own path,
  // or the path the descriptor was opened with; a '/' in `file` stands for
  // the system's delimiter ('\\' on Windows). Which of the board's files
  // comes n-th varies when they are read on several threads; which call on
  // one file does not.
  void FailNth(FileCall call, int n, int error, std::string file = "");
  // Calls of `call` made so far (failed ones included).
  int Count(FileCall call) const;

 protected:
  int SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  ssize_t SystemPRead(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t SystemRead(int fd, void* buffer, size_t size) override;
  ssize_t SystemWrite(int fd, const void* buffer, size_t size) override;
  int SystemFSync(int fd) override;
  int SystemClose(int fd) override;
  int SystemFStat(int fd, struct stat* status) override;
  int SystemSetStatusFlags(int fd, int flags) override;
  int SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) override;
  int SystemUnlinkAt(int dir_fd, const char* path, int flags) override;
  bool SystemListDirectory(const std::string& path, std::vector<std::string>& names) override;

 private:
  static constexpr std::size_t Index(FileCall call) { return static_cast<std::size_t>(call); }
  // Counts the call, about `path`; true (errno set) when this one is to fail.
  bool Fails(FileCall call, const std::string& path);
  std::string PathOf(int fd);

  static constexpr std::size_t kKinds = static_cast<std::size_t>(FileCall::kCount);
  mutable std::mutex mutex_;
  std::array<int, kKinds> counts_{};
  std::array<int, kKinds> file_counts_{};  // calls on the armed file
  std::array<int, kKinds> fail_at_{};      // call number that fails, 0: none
  std::array<int, kKinds> error_{};
  std::array<std::string, kKinds> fail_file_{};
  std::map<int, std::string> paths_;  // open descriptors
};

}  // namespace qb::testing
