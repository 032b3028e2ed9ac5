// Reading FILES.RA and the index files whole, as runs of whole records, with
// every failure kept for the caller to raise when it gets there.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/run_end.h"
#include "radata/record_file.h"
#include "radata/records.h"

namespace qb {

namespace record_runs_detail {

// Reads `file` to its end, handing its records to `take` as they come, as
// spans of whole records, at most `most_bytes` at a time: those already in
// the reader's buffer all at once, the others one by one. `take` returns
// false to stop reading there. A failed read (a partial record included) is
// recorded in `read_end`.
template <std::size_t kSize, typename Take>
void ReadRecordRuns(RecordFile& file, std::optional<RunEnd>& read_end, std::size_t most_bytes, Take& take) {
  std::array<std::uint8_t, kSize> record;
  try {
    while (!file.AtEnd()) {
      std::span<const std::uint8_t> records = file.TakeBufferedRecords();
      if (records.empty()) {
        file.NextRecord(record);
        records = record;
      }
      for (; records.size() > most_bytes; records = records.subspan(most_bytes))
        if (!take(records.first(most_bytes))) return;
      if (!take(records)) return;
    }
  } catch (RunEnd& end) {
    read_end = std::move(end);
  }
}

}  // namespace record_runs_detail

// Reads an index file (opened by OpenIndexFile) to its end, handing `take`
// runs of whole records for ForEachIndexName, at most `most_records` (at
// least one) at a time. `take` returns false to stop reading there; a failed
// read is kept in `read_end`.
template <typename Take>
void ReadIndexRecords(RecordFile& file, std::optional<RunEnd>& read_end, std::size_t most_records,
                      Take take) {
  record_runs_detail::ReadRecordRuns<kIndexRecordSize>(
      file, read_end, std::max<std::size_t>(most_records, 1) * kIndexRecordSize, take);
}

// The same for FILES.RA (opened by OpenAreaFile), for ForEachAreaName: as
// many whole records at a time as the reader holds.
template <typename Take>
void ReadAreaRecords(RecordFile& file, std::optional<RunEnd>& read_end, Take take) {
  record_runs_detail::ReadRecordRuns<kAreaRecordSize>(file, read_end, SIZE_MAX, take);
}

// Reads the record of FILES.RA at `record_number` (from 0) for the failure
// it gives: a read past the end ends the run as NextRecord's do.
inline void ReadAreaRecordAt(RecordFile& file, std::uint32_t record_number) {
  file.GoToRecord(record_number);
  std::array<std::uint8_t, kAreaRecordSize> record;
  file.NextRecord(record);
}

// A file whose reading failed is never closed by the caller (the run ends at
// the read), so its close is neither made nor recorded here.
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
