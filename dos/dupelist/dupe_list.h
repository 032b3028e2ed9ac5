// The duplicate list VESTORN.LST. Its lines live in far memory, found by name
// through chains of a hash table, and their text is made only when the list
// is written out, through VESTORN.$$$: after the header, at most about once a
// second while matches come in, and at every end of the run.
//
// A line takes area fields only during the scan of its first area, so the
// lines of the scan at hand are kept open, with room to grow, and at the end
// of the scan they are packed: a packed line is its name and its areas as
// 16-bit numbers, a third of its text. Area numbers beyond 65,535 do not fit
// and end the run with code 203, as a board too large for memory does.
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
  FarAddress Buckets = 0;    // heads of the chains of lines by name hash
  FarAddress Packed = 0;     // the packed lines, in the order they were made,
  FarAddress Open = 0;       // up to here; then the open lines and their chunks,
  FarAddress End = 0;        // up to here
  u32 OpenLines = 0;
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
// The scan of an area has ended: its lines are packed.
void PackOpenLines(DupeList& list);
void WriteListFooter(DupeList& list);
// Writes the list out if it was created and changed, and no write-out failed
// before; used at every end. Gives the failure, if any.
FileFailure WriteListOut(DupeList& list);

// The text of each line in turn, for the writer: `line(context, text)` per
// line, without its line end.
void ForEachLineText(const DupeList& list, void (*line)(void* context, Bytes text), void* context);
