// File operations that fail on demand: a test makes the n-th system call of a
// kind (counted from when the failure is armed) fail with a chosen errno.
// Every other call goes to the system. A call failed with EINTR is made again
// by FileOps and counted again.
#pragma once

#include <array>

#include "platform/file_ops.h"

namespace qb::testing {

enum class FileCall { Open, Read, Write, FSync, Close, Stat, Flags, Rename, Unlink, List, kCount };

class FaultyFileOps : public qb::FileOps {
 public:
  // The n-th next call (1-based) of `call` fails with `error`.
  void FailNth(FileCall call, int n, int error);
  // Calls of `call` made so far (failed ones included).
  int Count(FileCall call) const { return counts_[Index(call)]; }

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
  // Counts the call; true (errno set) when this one is to fail.
  bool Fails(FileCall call);

  static constexpr std::size_t kKinds = static_cast<std::size_t>(FileCall::kCount);
  std::array<int, kKinds> counts_{};
  std::array<int, kKinds> fail_at_{};  // absolute call number that fails, 0: none
  std::array<int, kKinds> error_{};
};

}  // namespace qb::testing
