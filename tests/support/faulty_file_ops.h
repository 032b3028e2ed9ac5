// File operations that fail on demand: a test makes the n-th call of a kind
// (counted from when the failure is armed) fail with a chosen errno, or the
// n-th such call on one file. Every other call goes to the system. Calls may
// come from several threads at once, as when the board is loaded.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "platform/file_ops.h"

namespace qb::testing {

enum class FileCall { Open, Read, Write, FSync, Close, Stat, Rename, Unlink, List, kCount };

class FaultyFileOps : public qb::FileOps {
 public:
  // The n-th next call (1-based) of `call` fails with `error`. With `file`,
  // the n-th of those on a file whose path ends in `file`: an open's own path,
  // or the path the descriptor was opened with. Which of the board's files
  // comes n-th varies when they are read on several threads; which call on
  // one file does not.
  void FailNth(FileCall call, int n, int error, std::string file = "");
  // Calls of `call` made so far (failed ones included).
  int Count(FileCall call) const;

  int OpenAt(int dir_fd, const char* path, int flags, mode_t mode) override;
  ssize_t PRead(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  int FSync(int fd) override;
  int Close(int fd) override;
  int FStat(int fd, struct stat* status) override;
  int RenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) override;
  int UnlinkAt(int dir_fd, const char* path, int flags) override;
  bool ListDirectory(const std::string& path, std::vector<std::string>& names) override;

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
