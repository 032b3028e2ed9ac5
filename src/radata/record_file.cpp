#include "radata/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_ops.h"
#include "platform/run_end.h"

namespace qb {

namespace {

// One read fetches many records: a scan walks every index file from start to end.
constexpr std::size_t kBufferSize = 64 * 1024;

// A directory, FIFO, socket or device may open, but holds no records: it is a
// file that cannot be opened, not a read that fails or ends at once later.
// 0 for a regular file, whose reads then block again as usual (they wait only
// for a disk or a network file system); otherwise the errno of the failure.
int RegularFileError(FileOps& files, int fd) {
  struct stat status;
  if (files.FStat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  // O_RDONLY's other status flags are all clear.
  if (files.SetStatusFlags(fd, 0) != 0) return errno;
  return 0;
}

}  // namespace

RecordFile::RecordFile(FileDescriptor fd, std::string path, std::size_t record_size)
    : fd_(std::move(fd)), path_(std::move(path)), record_size_(record_size) {}

std::optional<RecordFile> OpenRecords(FileOps& files, const std::string& path, std::size_t record_size,
                                      std::string shown_path) {
  // The name ends at its first NUL, as the system would read it.
  const std::string name = path.substr(0, path.find('\0'));
  // Read-only and without a lock: the board may hold and write these files.
  // O_NONBLOCK keeps a FIFO from blocking the open until a writer comes, and
  // O_NOCTTY a terminal device from becoming the controlling terminal.
  const int fd = files.OpenAt(AT_FDCWD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  if (const int error = RegularFileError(files, fd); error != 0) {
    files.Close(fd);
    errno = error;
    return std::nullopt;
  }
  return RecordFile(FileDescriptor(files, fd), std::move(shown_path), record_size);
}

std::optional<RecordFile> OpenRecords(FileOps& files, const std::string& path, std::size_t record_size) {
  return OpenRecords(files, path, record_size, path);
}

std::string OpenFailureReason(int error) {
  // RegularFileError's word for a FIFO, a socket or a device.
  if (error == EINVAL) return "Not a regular file";
  return std::strerror(error);
}

void RecordFile::NextRecord(std::span<std::uint8_t> record) {
  const std::size_t size = record_size_;
  const bool buffered = position_ >= buffer_start_ && position_ + size <= buffer_start_ + buffer_length_;
  if (!buffered) {
    if (!buffer_) {
      buffer_size_ = std::max(kBufferSize, size);
      buffer_.reset(new std::uint8_t[buffer_size_]);
    }
    buffer_start_ = position_;
    buffer_length_ = 0;
    // pread may return less than asked before the end; keep reading until a
    // whole record is there or the file ends.
    while (buffer_length_ < size) {
      const ssize_t got =
          fd_.Files().PRead(fd_.Fd(), buffer_.get() + buffer_length_, buffer_size_ - buffer_length_,
                            static_cast<off_t>(buffer_start_ + buffer_length_));
      if (got < 0) {
        const int error = errno;
        buffer_length_ = 0;
        FailFileOperation(ErrorCode(error), "reading", path_);
      }
      if (got == 0) break;
      buffer_length_ += static_cast<std::size_t>(got);
    }
    if (buffer_length_ < size) FailFileOperation(kShortRead, "reading", path_);
  }
  std::memcpy(record.data(), buffer_.get() + (position_ - buffer_start_), std::min(size, record.size()));
  position_ += size;
}

void RecordFile::GoToRecord(std::uint32_t record_number) {
  position_ = static_cast<std::uint64_t>(record_number) * record_size_;
}

bool RecordFile::AtEnd() {
  // Unread bytes in the buffer prove the file goes on; otherwise the size is
  // asked afresh, so records appended since the last look are seen.
  if (position_ >= buffer_start_ && position_ < buffer_start_ + buffer_length_) {
    return false;
  }
  struct stat status;
  if (fd_.Files().FStat(fd_.Fd(), &status) != 0) FailFileOperation(ErrorCode(errno), "positioning", path_);
  size_at_last_look_ = static_cast<std::uint64_t>(status.st_size);
  return position_ >= size_at_last_look_;
}

std::span<const std::uint8_t> RecordFile::TakeBufferedRecords() {
  if (position_ < buffer_start_ || position_ >= buffer_start_ + buffer_length_) return {};
  const std::size_t offset = static_cast<std::size_t>(position_ - buffer_start_);
  const std::size_t whole = (buffer_length_ - offset) / record_size_ * record_size_;
  position_ += whole;
  return {buffer_.get() + offset, whole};
}

void RecordFile::CloseRecords() {
  buffer_length_ = 0;
  if (fd_.Close() != 0) FailFileOperation(ErrorCode(errno), "closing", path_);
}

}  // namespace qb
