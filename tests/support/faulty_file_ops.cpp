/*
 * Puts planned failures in front of the real file operations. Each override asks Fails first,
 * which counts the call and decides; an armed call returns the failure value with errno set, and
 * the others go on to FileOps. Calls on a descriptor are matched to a file through the path
 * recorded when it was opened. One mutex guards the counters and that path map, and it is released
 * before any system call runs.
 */
#include "faulty_file_ops.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace qb::testing {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first, as the subtraction would wrap for a text shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void FaultyFileOps::FailNth(FileCall call, int n, int error, std::string file) {
  const std::lock_guard<std::mutex> lock(mutex_);
  file_counts_[Index(call)] = 0;
  // Without a file the target is an absolute call number: after 5 calls, n = 2 gives 7. With a
  // file its own counter restarts at 0, so the target is n itself. Arming a kind again replaces
  // its earlier failure.
  fail_at_[Index(call)] = (file.empty() ? counts_[Index(call)] : 0) + n;
  error_[Index(call)] = error;
  std::replace(file.begin(), file.end(), '/', static_cast<char>(std::filesystem::path::preferred_separator));
  fail_file_[Index(call)] = std::move(file);
}

int FaultyFileOps::Count(FileCall call) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return counts_[Index(call)];
}

bool FaultyFileOps::Fails(FileCall call, const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t kind = Index(call);
  int number = ++counts_[kind];
  if (!fail_file_[kind].empty()) {
    if (!EndsWith(path, fail_file_[kind])) return false;
    number = ++file_counts_[kind];
  }
  // Equality makes a failure happen once, as the counter then moves past it. Numbers start at 1,
  // so an unarmed 0 never matches.
  if (fail_at_[kind] != number) return false;
  errno = error_[kind];
  return true;
}

// An unknown descriptor gives an empty path, which matches no armed file but still counts towards
// its kind.
std::string FaultyFileOps::PathOf(int fd) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = paths_.find(fd);
  return found != paths_.end() ? found->second : std::string();
}

int FaultyFileOps::SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  if (Fails(FileCall::Open, path)) return -1;
  const int fd = FileOps::SystemOpenAt(dir_fd, path, flags, mode);
  if (fd >= 0) {
    const std::lock_guard<std::mutex> lock(mutex_);
    paths_[fd] = path;
  }
  return fd;
}

// Shares one count with SystemRead.
ssize_t FaultyFileOps::SystemPRead(int fd, void* buffer, size_t size, off_t offset) {
  return Fails(FileCall::Read, PathOf(fd)) ? -1 : FileOps::SystemPRead(fd, buffer, size, offset);
}

ssize_t FaultyFileOps::SystemRead(int fd, void* buffer, size_t size) {
  return Fails(FileCall::Read, PathOf(fd)) ? -1 : FileOps::SystemRead(fd, buffer, size);
}

ssize_t FaultyFileOps::SystemWrite(int fd, const void* buffer, size_t size) {
  return Fails(FileCall::Write, PathOf(fd)) ? -1 : FileOps::SystemWrite(fd, buffer, size);
}

int FaultyFileOps::SystemFSync(int fd) {
  return Fails(FileCall::FSync, PathOf(fd)) ? -1 : FileOps::SystemFSync(fd);
}

// A failed close still releases the descriptor, as close(2) does on Linux.
int FaultyFileOps::SystemClose(int fd) {
  const std::string path = PathOf(fd);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Forgotten before the real close: afterwards another thread's open may get the same number,
    // and its new entry would be erased.
    paths_.erase(fd);
  }
  if (Fails(FileCall::Close, path)) {
    // Released all the same, as Linux releases a descriptor whose close fails.
    int error = errno;
    FileOps::SystemClose(fd);
    // The real close may have changed errno, so the armed value is put back.
    errno = error;
    return -1;
  }
  return FileOps::SystemClose(fd);
}

int FaultyFileOps::SystemFStat(int fd, struct stat* status) {
  return Fails(FileCall::Stat, PathOf(fd)) ? -1 : FileOps::SystemFStat(fd, status);
}

int FaultyFileOps::SystemSetStatusFlags(int fd, int flags) {
  return Fails(FileCall::Flags, PathOf(fd)) ? -1 : FileOps::SystemSetStatusFlags(fd, flags);
}

int FaultyFileOps::SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd,
                                  const char* new_path) {
  // Only the old path is compared with the armed file.
  return Fails(FileCall::Rename, old_path)
             ? -1
             : FileOps::SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path);
}

int FaultyFileOps::SystemUnlinkAt(int dir_fd, const char* path, int flags) {
  return Fails(FileCall::Unlink, path) ? -1 : FileOps::SystemUnlinkAt(dir_fd, path, flags);
}

bool FaultyFileOps::SystemListDirectory(const std::string& path, std::vector<std::string>& names) {
  return Fails(FileCall::List, path) ? false : FileOps::SystemListDirectory(path, names);
}

}  // namespace qb::testing
