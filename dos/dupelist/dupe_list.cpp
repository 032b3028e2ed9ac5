#include "dupelist/dupe_list.h"

#include "dupelist/list_writer.h"
#include "runtime/dos.h"
#include "text/text.h"

namespace {

DupeList the_list;

// A line in far memory:
//   0 next line, 4 next in its chain, 8 first field chunk, 12 last field chunk,
//   16 first area, 20 name hash, 24 width (its text's length), 26 name length, 27 name.
constexpr u16 kLineHeader = 27;
// The text of the fields goes in chunks: 0 next chunk, 4 bytes used, 5 text.
constexpr u16 kChunkSize = 24;  // three fields of six
constexpr u16 kChunkText = kChunkSize - 5;

constexpr u16 kMaxListLine = 255;
constexpr u16 kNameWidth = 12;
constexpr u16 kAreaWidth = 6;

// A list changed since its last write-out reaches the disk after a second
// (or five times the last write-out's cost, when that is longer).
constexpr u32 kWriteTicks = 18;
constexpr u32 kWriteCostFactor = 5;
// The clock is read every so many matches.
constexpr u32 kMatchesAClockLook = 64;

u16 FieldWidth(u32 area) {
  u16 width = kAreaWidth;
  for (u32 digits_from = 1000000; area >= digits_from; digits_from *= 10) {
    ++width;
    if (digits_from == 1000000000) break;
  }
  return width;
}

void AppendFieldText(DupeList& list, FarAddress line, u32 area) {
  char text[11];
  const NumberDigits digits(static_cast<i64>(area));
  const Bytes number = digits.View();
  u16 size = 0;
  for (u16 pad = number.size; pad < kAreaWidth; ++pad) text[size++] = ' ';
  for (u16 k = 0; k < number.size; ++k) text[size++] = number[k];
  FarAddress chunk = FarDword(line + 12);
  u16 done = 0;
  while (done < size) {
    u8 used = chunk != 0 ? FarByte(chunk + 4) : kChunkText;
    if (used == kChunkText) {
      const FarAddress next = LastingRoom(kChunkSize);
      if (next == 0) RunOutOfMemory();
      FarSetDword(next, 0);
      FarSetByte(next + 4, 0);
      if (chunk != 0) {
        FarSetDword(chunk, next);
      } else {
        FarSetDword(line + 8, next);
      }
      FarSetDword(line + 12, next);
      chunk = next;
      used = 0;
    }
    u16 piece = static_cast<u16>(size - done);
    if (piece > kChunkText - used) piece = static_cast<u16>(kChunkText - used);
    FarWrite(chunk + 5 + used, text + done, piece);
    FarSetByte(chunk + 4, static_cast<u8>(used + piece));
    done = static_cast<u16>(done + piece);
  }
  (void)list;
}

// More chains as the list grows, so that they stay short; without the room
// the chains just grow longer.
void GrowBuckets(DupeList& list) {
  const u32 count = list.BucketCount == 0 ? 1024 : list.BucketCount * 2;
  const FarAddress buckets = LastingRoom(count * 4);
  if (buckets == 0) {
    if (list.BucketCount == 0) RunOutOfMemory();
    return;
  }
  FarFill(buckets, 0, count * 4);
  for (FarAddress line = list.FirstLine; line != 0; line = FarDword(line)) {
    const FarAddress bucket = buckets + (FarDword(line + 20) & (count - 1)) * 4;
    FarSetDword(line + 4, FarDword(bucket));
    FarSetDword(bucket, line);
  }
  list.Buckets = buckets;
  list.BucketCount = count;
}

void WriteOut(DupeList& list) {
  const u32 start = dos::ClockTicks();
  list.WriteFailed = true;
  if (const FileFailure failure = WriteListFile(list); failure) Fail(failure);
  list.WriteFailed = false;
  list.Dirty = false;
  list.LastWriteTick = dos::ClockTicks();
  // The clock passes midnight at most once in a write-out.
  list.LastWriteCost = list.LastWriteTick >= start ? list.LastWriteTick - start : 0;
}

void WriteOutWhenDue(DupeList& list, u32 matches) {
  list.MatchesSinceClock += matches;
  if (list.MatchesSinceClock < kMatchesAClockLook) return;
  list.MatchesSinceClock = 0;
  if (!list.Dirty) return;
  const u32 now = dos::ClockTicks();
  u32 wait = list.LastWriteCost * kWriteCostFactor;
  if (wait < kWriteTicks) wait = kWriteTicks;
  if (now < list.LastWriteTick || now - list.LastWriteTick >= wait) WriteOut(list);
}

}  // namespace

DupeList& TheList() {
  return the_list;
}

void WriteListHeader(DupeList& list) {
  list.DupCount = 0;
  list.Created = true;
  list.Dirty = true;
  GrowBuckets(list);
  WriteOut(list);
}

Listed FindListed(DupeList& list, Bytes name, u32 hash) {
  char stored[64];
  for (FarAddress line = FarDword(list.Buckets + (hash & (list.BucketCount - 1)) * 4); line != 0;
       line = FarDword(line + 4)) {
    if (FarDword(line + 20) != hash) continue;
    const u8 length = FarByte(line + 26);
    if (length != name.size) continue;
    FarRead(line + kLineHeader, stored, length);
    if (memcmp(stored, name.data, length) == 0) return {line, FarDword(line + 16)};
  }
  return {};
}

void RecordMatches(DupeList& list, const Listed& listed, Bytes name, u32 hash, u32 area, u32 other_area,
                   u32 count) {
  if (listed.line != 0 && listed.first_area != area) {
    // A name listed under another first area changes nothing.
    WriteOutWhenDue(list, count);
    return;
  }
  FarAddress line = listed.line;
  u32 fields = count;
  if (line == 0) {
    // The line is whole before it is listed, so that running out of room
    // cannot leave a part of it on the list.
    line = LastingRoom(kLineHeader + name.size);
    if (line == 0) RunOutOfMemory();
    FarSetDword(line, 0);
    FarSetDword(line + 8, 0);
    FarSetDword(line + 12, 0);
    FarSetDword(line + 16, area);
    FarSetDword(line + 20, hash);
    const u16 name_width = name.size > kNameWidth ? name.size : kNameWidth;
    FarSetWord(line + 24, static_cast<u16>(name_width + FieldWidth(area) + FieldWidth(other_area)));
    FarSetByte(line + 26, static_cast<u8>(name.size));
    FarWrite(line + kLineHeader, name.data, name.size);
    AppendFieldText(list, line, area);
    AppendFieldText(list, line, other_area);
    const FarAddress bucket = list.Buckets + (hash & (list.BucketCount - 1)) * 4;
    FarSetDword(line + 4, FarDword(bucket));
    FarSetDword(bucket, line);
    if (list.LastLine != 0) {
      FarSetDword(list.LastLine, line);
    } else {
      list.FirstLine = line;
    }
    list.LastLine = line;
    ++list.Lines;
    list.Dirty = true;
    fields = count - 1;
    if (list.Lines > list.BucketCount * 2) GrowBuckets(list);
  }
  // Every match counts, also those whose field no longer fits on the line.
  list.DupCount += count;
  if (fields > 0) {
    u16 width = FarWord(line + 24);
    const u16 field = FieldWidth(other_area);
    u32 room = width < kMaxListLine ? (kMaxListLine - width) / field : 0;
    if (room > fields) room = fields;
    for (u32 k = 0; k < room; ++k) AppendFieldText(list, line, other_area);
    if (room > 0) {
      FarSetWord(line + 24, static_cast<u16>(width + room * field));
      list.Dirty = true;
    }
  }
  WriteOutWhenDue(list, count);
}

void WriteListFooter(DupeList& list) {
  list.Finished = true;
  list.Dirty = true;
  WriteOut(list);
}

FileFailure WriteListOut(DupeList& list) {
  if (!list.Created || !list.Dirty || list.WriteFailed) return {};
  list.WriteFailed = true;
  const FileFailure failure = WriteListFile(list);
  if (!failure) list.WriteFailed = false;
  return failure;
}
