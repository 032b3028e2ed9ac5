// The duplicate list VESTORN.LST. Its lines live in far memory, each with
// its name, its first area and the text of its area fields, found by name
// through a hash table; the text of the whole list is made only when it is
// written out, through VESTORN.$$$: after the header, at most about once a
// second while matches come in, and at every end of the run.
#pragma once

#include "run/run_end.h"
#include "runtime/bytes.h"
#include "runtime/far_memory.h"
#include "runtime/types.h"

struct DupeList {
  i64 DupCount = 0;  // 64 bits, as the Linux build counts
  bool Created = false;
  bool Finished = false;
  bool Dirty = false;
  bool WriteFailed = false;  // a write-out failed: the run ends, nothing is retried
  FarAddress FirstLine = 0;  // the lines in the order they were made
  FarAddress LastLine = 0;
  u32 Lines = 0;
  FarAddress Buckets = 0;  // heads of the chains of lines by name hash
  u32 BucketCount = 0;
  u32 LastWriteTick = 0;
  u32 LastWriteCost = 0;  // in clock ticks
  u32 MatchesSinceClock = 0;
};

DupeList& TheList();

// Where a name stands in the list: its line (0: none) and that line's first area.
struct Listed {
  FarAddress line = 0;
  u32 first_area = 0;
};

void WriteListHeader(DupeList& list);
Listed FindListed(DupeList& list, Bytes name, u32 hash);
// Enters `count` matches of `name` in scanned area `area` with `other_area`,
// as that many single matches in a row would: a new line, or as many fields
// as the line still takes whole, the tally rising by `count`; nothing when
// the name stands under another first area. `listed` is FindListed's answer.
void RecordMatches(DupeList& list, const Listed& listed, Bytes name, u32 hash, u32 area, u32 other_area,
                   u32 count);
void WriteListFooter(DupeList& list);
// Writes the list out if it was created and changed, and no write-out failed
// before; used at every end. Gives the failure, if any.
FileFailure WriteListOut(DupeList& list);
