// Reading one index file: its records handed on a batch at a time, the
// failures recorded in its IndexSnapshot, and a look at the signal flags
// every few thousand records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "board/board_snapshot.h"
#include "platform/signals.h"
#include "radata/record_file.h"
#include "radata/record_runs.h"

namespace qb {

// The records decoded between two looks at StopRequested().
inline constexpr std::size_t kRecordsBetweenStopChecks = 4096;

// Room in `names` (an array of a value a record) for the records the file
// held at its first look, so that a large index is not copied as it grows; a
// live index may still grow past it. Only a hint: a file whose size the
// memory cannot hold is read until memory runs out.
template <typename Names>
void ReserveRecords(Names& names, std::uint64_t records) {
  try {
    names.reserve(static_cast<std::size_t>(records));
  } catch (const std::exception&) {
  }
}

// Reads the whole records of `file`, handing them to add(records) at most
// kRecordsBetweenStopChecks at a time, then closes it; a failed read or close
// is recorded in `index`. `names` is the array of a value a record that add
// fills. Gives false, the file neither read to its end nor closed, when it
// stopped at StopRequested(). The reader's own buffer serves: pread of larger
// ones and mmap were no faster (bench/read_bench.cpp).
template <typename Names, typename Add>
bool ReadIndex(RecordFile& file, IndexSnapshot& index, Names& names, Add add) {
  bool stopped = false;
  const auto take = [&](std::span<const std::uint8_t> records) {
    if (names.empty()) ReserveRecords(names, file.RecordsAtLastLook());
    if (StopRequested()) {
      stopped = true;
      return false;
    }
    add(records);
    return true;
  };
  ReadIndexRecords(file, index.read_end, kRecordsBetweenStopChecks, take);
  if (stopped) return false;
  CloseRecorded(file, index.read_end, index.close_end);
  return true;
}

}  // namespace qb
