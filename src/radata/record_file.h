// A file of fixed-size records opened read-only, with its own byte position.
// Reads go through a buffer far larger than one record; AtEnd asks the file's
// size again whenever the buffer has no unread byte at the position, so records
// that another program appends while the file is open are still seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/file_descriptor.h"

namespace qb {

class RecordFile {
 public:
  // Takes over `fd`, open for reading; `path` names the file in report lines.
  RecordFile(FileDescriptor fd, std::string path, std::size_t record_size);
  RecordFile(RecordFile&&) noexcept = default;
  RecordFile& operator=(RecordFile&&) noexcept = default;
  // The destructor releases the descriptor without checking (early ends).

  const std::string& Path() const { return path_; }
  std::size_t RecordSize() const { return record_size_; }

  // Reads the whole record at the position into `record` (record_size bytes)
  // and advances; a short read ends the run with code 100, a refused read
  // with its code.
  void NextRecord(std::span<std::uint8_t> record);
  void GoToRecord(std::uint32_t record_number);
  bool AtEnd();
  // The whole records already in the buffer from the position on, passed as
  // that many NextRecord calls would pass them, without copies; empty when
  // the next record is not whole in the buffer (NextRecord then reads it).
  // The bytes stay valid until the next NextRecord.
  std::span<const std::uint8_t> TakeBufferedRecords();
  // The whole records the file held when AtEnd last asked for its size.
  std::uint64_t RecordsAtLastLook() const { return size_at_last_look_ / record_size_; }
  // Closes and checks the close; a failure ends the run with its code.
  void CloseRecords();

 private:
  FileDescriptor fd_;
  std::string path_;  // as built, for the report line
  std::size_t record_size_;
  std::uint64_t position_ = 0;
  // Left unwritten until read into: filling it first would cost as much as
  // reading a small index.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t buffer_size_ = 0;
  std::uint64_t buffer_start_ = 0;       // file offset of buffer_[0]
  std::size_t buffer_length_ = 0;        // valid bytes in buffer_
  std::uint64_t size_at_last_look_ = 0;  // the file's size when AtEnd last asked
};

// Opens `path` (already host-resolved) read-only without any lock; nullopt when
// the open fails, errno telling why (EISDIR for a directory, EINVAL for any
// other file that is not a regular one). Writes nothing and never ends the run.
std::optional<RecordFile> OpenRecords(FileOps& files, const std::string& path, std::size_t record_size);
// The same, opening `path` but naming the file `shown_path` in report lines (the
// path as built when `path` is its case-resolved form).
std::optional<RecordFile> OpenRecords(FileOps& files, const std::string& path, std::size_t record_size,
                                      std::string shown_path);
// Why an open failed with `error`, in the system's words.
std::string OpenFailureReason(int error);

}  // namespace qb
