// A file of fixed-size records opened read-only with deny-none sharing (the
// board may hold and write it meanwhile), with its own byte position. Reads
// go through a buffer of whole records; AtEnd asks DOS for the file's size
// whenever the buffer holds no unread byte at the position, so records
// appended while the file is open are still read.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"
#include "text/text.h"

class RecordFile {
 public:
  // Opens `path` (cut at its first NUL, as DOS reads it); false when DOS
  // refuses. Writes nothing and never ends the run.
  bool Open(Bytes path, u16 record_size);
  // The whole record at the position into `record`; a short read ends the run
  // with code 100, a refused one with DOS's number.
  void NextRecord(u8* record);
  // The same, giving the failure's code (0: none) instead of ending the run,
  // for a reader that meets the failure where the run would meet it later.
  u16 TryNextRecord(u8* record);
  u16 TryAtEnd(bool& at_end);
  Bytes Path() const { return path_.View(); }
  // The same for a record larger than the buffer, of which only the bytes
  // [from, from + count) are kept, into `kept`.
  void NextRecordKeeping(u16 from, u16 count, u8* kept);
  void GoToRecord(u32 record_number) { position_ = record_number * record_size_; }
  bool AtEnd();
  u32 RecordIndex() const { return position_ / record_size_; }
  // The file's size in whole records, as DOS gives it now.
  u32 RecordsNow();
  void CloseRecords();

 private:
  u32 SizeNow();

  static constexpr u16 kBufferSize = 2048;
  TextBuffer<300> path_;  // as built, for the report line
  u16 handle_ = 0;
  u16 record_size_ = 1;
  u32 position_ = 0;
  u32 buffer_start_ = 0;
  u16 buffer_length_ = 0;
  u8 buffer_[kBufferSize];
};
