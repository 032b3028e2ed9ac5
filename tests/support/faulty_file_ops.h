// File operations that fail on demand: a test makes the n-th call of a kind
// (counted from when the failure is armed) fail with a chosen errno. Every
// other call goes to the system.
#pragma once

#include <array>

#include "platform/file_ops.h"

namespace qb::testing {

enum class FileCall { Open, Read, Write, FSync, Close, Stat, Rename, Unlink, List, kCount };

class FaultyFileOps : public qb::FileOps {
 public:
  // The n-th next call (1-based) of `call` fails with `error`.
  void FailNth(FileCall call, int n, int error);
  // Calls of `call` made so far (failed ones included).
  int Count(FileCall call) const { return counts_[Index(call)]; }

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  ssize_t PRead(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  int FSync(int fd) override;
  int Close(int fd) override;
  int FStat(int fd, struct stat* status) override;
  int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override;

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
