#include "radata/record_file.h"

#include "run/run_end.h"
#include "runtime/dos.h"

bool RecordFile::Open(Bytes path, u16 record_size) {
  path_.Clear();
  path_.Append(path);
  record_size_ = record_size;
  position_ = 0;
  buffer_start_ = 0;
  buffer_length_ = 0;
  const dos::Result opened = dos::Open(path_.Name(), dos::kReadOnlyDenyNone);
  if (!opened) return false;
  handle_ = opened.value;
  return true;
}

u16 RecordFile::TryNextRecord(u8* record) {
  const u16 size = record_size_;
  const bool buffered = position_ >= buffer_start_ && position_ + size <= buffer_start_ + buffer_length_;
  if (buffered) {
    memcpy(record, buffer_ + (position_ - buffer_start_), size);
    position_ += size;
    return 0;
  }
  const u16 room = static_cast<u16>(kBufferSize / size * size);
  u32 moved_to = 0;
  buffer_start_ = position_;
  buffer_length_ = 0;
  if (const u16 error = dos::Seek(handle_, position_, 0, moved_to); error != 0) return error;
  u16 got = 0;
  while (got < size) {
    const dos::Result read = dos::Read(handle_, buffer_ + got, static_cast<u16>(room - got));
    if (!read) return read.error;
    if (read.value == 0) break;
    got = static_cast<u16>(got + read.value);
  }
  if (got < size) return kShortRead;
  buffer_length_ = got;
  memcpy(record, buffer_, size);
  position_ += size;
  return 0;
}

void RecordFile::NextRecord(u8* record) {
  if (const u16 error = TryNextRecord(record); error != 0) FailFileOperation(error, "reading", path_.View());
}

void RecordFile::NextRecordKeeping(u16 from, u16 count, u8* kept) {
  u32 moved_to = 0;
  buffer_length_ = 0;
  if (const u16 error = dos::Seek(handle_, position_, 0, moved_to); error != 0)
    FailFileOperation(error, "reading", path_.View());
  // Through the buffer a piece at a time; a record that ends short is a short read.
  u16 got = 0;
  while (got < record_size_) {
    u16 piece = static_cast<u16>(record_size_ - got);
    if (piece > kBufferSize) piece = kBufferSize;
    const dos::Result read = dos::Read(handle_, buffer_, piece);
    if (!read) FailFileOperation(read.error, "reading", path_.View());
    if (read.value == 0) break;
    for (u16 k = 0; k < read.value; ++k) {
      const u16 at = static_cast<u16>(got + k);
      if (at >= from && at < from + count) kept[at - from] = buffer_[k];
    }
    got = static_cast<u16>(got + read.value);
  }
  if (got < record_size_) FailFileOperation(kShortRead, "reading", path_.View());
  position_ += record_size_;
}

u32 RecordFile::SizeNow() {
  u32 size = 0;
  if (const u16 error = dos::Seek(handle_, 0, 2, size); error != 0)
    FailFileOperation(error, "positioning", path_.View());
  return size;
}

u16 RecordFile::TryAtEnd(bool& at_end) {
  // Unread bytes in the buffer prove the file goes on.
  if (position_ >= buffer_start_ && position_ < buffer_start_ + buffer_length_) {
    at_end = false;
    return 0;
  }
  u32 size = 0;
  if (const u16 error = dos::Seek(handle_, 0, 2, size); error != 0) return error;
  at_end = position_ >= size;
  return 0;
}

bool RecordFile::AtEnd() {
  bool at_end = false;
  if (const u16 error = TryAtEnd(at_end); error != 0) FailFileOperation(error, "positioning", path_.View());
  return at_end;
}

u32 RecordFile::RecordsNow() {
  return SizeNow() / record_size_;
}

void RecordFile::CloseRecords() {
  buffer_length_ = 0;
  if (const u16 error = dos::Close(handle_); error != 0) FailFileOperation(error, "closing", path_.View());
}
