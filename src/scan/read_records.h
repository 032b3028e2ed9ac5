// Reading a whole record file into the board snapshot, with every failure
// kept for the walk to raise when it gets there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "radata/record_file.h"
#include "platform/run_end.h"

namespace qb {

// Reads `file` to its end, handing its records to `take` as they come, as
// spans of whole records: those already in the reader's buffer all at once,
// the others one by one. `take` returns false to stop reading there. A failed
// read (a partial record included) is recorded in `read_end`.
template <std::size_t kSize, typename Take>
void ReadRecords(RecordFile& file, std::optional<RunEnd>& read_end, Take take) {
  std::array<std::uint8_t, kSize> record;
  try {
    while (!file.AtEnd()) {
      std::span<const std::uint8_t> records = file.TakeBufferedRecords();
      if (records.empty()) {
        file.NextRecord(record);
        records = record;
      }
      if (!take(records)) return;
    }
  } catch (RunEnd& end) {
    read_end = std::move(end);
  }
}

// A file whose reading failed is never closed by the walk (the run ends at the
// read), so its close is neither made nor recorded here.
inline void CloseRecorded(RecordFile& file, const std::optional<RunEnd>& read_end,
                          std::optional<RunEnd>& close_end) {
  if (read_end) return;
  try {
    file.CloseRecords();
  } catch (RunEnd& end) {
    close_end = std::move(end);
  }
}

}  // namespace qb
