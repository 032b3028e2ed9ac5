// A descriptor opened through FileOps, closed on every path. The destructor
// closes without checking (an early end has no one left to tell); Close() is
// the checked close.
#pragma once

#include <utility>

#include "platform/file_ops.h"

namespace qb {

class FileDescriptor {
 public:
  FileDescriptor(FileOps& files, int fd) noexcept : files_(&files), fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : files_(other.files_), fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) files_->Close(fd_);
      files_ = other.files_;
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) files_->Close(fd_);
  }

  int Fd() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  FileOps& Files() const { return *files_; }
  // The descriptor, which the caller now closes.
  int Release() { return std::exchange(fd_, -1); }
  // What close() reports; the descriptor is released whatever that is, and
  // closing one already closed does nothing and reports success.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 ? files_->Close(fd) : 0;
  }

 private:
  FileOps* files_;
  int fd_;
};

}  // namespace qb
