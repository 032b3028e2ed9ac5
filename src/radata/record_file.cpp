#include "radata/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>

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

RecordFile::RecordFile(FileOps& files, int fd, std::string path, std::size_t record_size)
    : files_(&files), fd_(fd), path_(std::move(path)), record_size_(record_size) {}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : files_(other.files_),
      fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      record_size_(other.record_size_),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      buffer_start_(other.buffer_start_),
      buffer_length_(std::exchange(other.buffer_length_, 0)),
      size_at_last_look_(other.size_at_last_look_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) files_->Close(fd_);
    files_ = other.files_;
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    record_size_ = other.record_size_;
    position_ = other.position_;
    buffer_ = std::move(other.buffer_);
    buffer_start_ = other.buffer_start_;
    buffer_length_ = std::exchange(other.buffer_length_, 0);
    size_at_last_look_ = other.size_at_last_look_;
  }
  return *this;
}

// An early end leaves files open; nothing can be reported then, so the close
// is not checked.
RecordFile::~RecordFile() {
  if (fd_ >= 0) files_->Close(fd_);
}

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
  return RecordFile(files, fd, std::move(shown_path), record_size);
}

std::optional<RecordFile> OpenRecords(FileOps& files, const std::string& path, std::size_t record_size) {
  return OpenRecords(files, path, record_size, path);
}

void NextRecord(RecordFile& file, std::span<std::uint8_t> record) {
  const std::size_t size = file.record_size_;
  const bool buffered = file.position_ >= file.buffer_start_ &&
                        file.position_ + size <= file.buffer_start_ + file.buffer_length_;
  if (!buffered) {
    if (file.buffer_.empty()) file.buffer_.resize(std::max(kBufferSize, size));
    file.buffer_start_ = file.position_;
    file.buffer_length_ = 0;
    // pread may return less than asked before the end; keep reading until a
    // whole record is there or the file ends.
    while (file.buffer_length_ < size) {
      const ssize_t got = file.files_->PRead(file.fd_, file.buffer_.data() + file.buffer_length_,
                                             file.buffer_.size() - file.buffer_length_,
                                             static_cast<off_t>(file.buffer_start_ + file.buffer_length_));
      if (got < 0) {
        const int error = errno;
        file.buffer_length_ = 0;
        FailFileOperation(ErrorCode(error), "reading", file.path_);
      }
      if (got == 0) break;
      file.buffer_length_ += static_cast<std::size_t>(got);
    }
    if (file.buffer_length_ < size) FailFileOperation(kShortRead, "reading", file.path_);
  }
  std::memcpy(record.data(), file.buffer_.data() + (file.position_ - file.buffer_start_),
              std::min(size, record.size()));
  file.position_ += size;
}

void GoToRecord(RecordFile& file, std::uint32_t record_number) {
  file.position_ = static_cast<std::uint64_t>(record_number) * file.record_size_;
}

bool AtEnd(RecordFile& file) {
  // Unread bytes in the buffer prove the file goes on; otherwise the size is
  // asked afresh, so records appended since the last look are seen.
  if (file.position_ >= file.buffer_start_ && file.position_ < file.buffer_start_ + file.buffer_length_) {
    return false;
  }
  struct stat status;
  if (file.files_->FStat(file.fd_, &status) != 0)
    FailFileOperation(ErrorCode(errno), "positioning", file.path_);
  file.size_at_last_look_ = static_cast<std::uint64_t>(status.st_size);
  return file.position_ >= file.size_at_last_look_;
}

std::span<const std::uint8_t> TakeBufferedRecords(RecordFile& file) {
  if (file.position_ < file.buffer_start_ || file.position_ >= file.buffer_start_ + file.buffer_length_)
    return {};
  const std::size_t offset = static_cast<std::size_t>(file.position_ - file.buffer_start_);
  const std::size_t whole = (file.buffer_length_ - offset) / file.record_size_ * file.record_size_;
  file.position_ += whole;
  return {file.buffer_.data() + offset, whole};
}

std::uint64_t RecordsAtLastLook(const RecordFile& file) {
  return file.size_at_last_look_ / file.record_size_;
}

std::uint32_t RecordIndex(const RecordFile& file) {
  return static_cast<std::uint32_t>(file.position_ / file.record_size_);
}

void CloseRecords(RecordFile& file) {
  const int fd = std::exchange(file.fd_, -1);
  file.buffer_length_ = 0;
  if (fd >= 0 && file.files_->Close(fd) != 0) FailFileOperation(ErrorCode(errno), "closing", file.path_);
}

}  // namespace qb
