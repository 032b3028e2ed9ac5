#include "dupelist/dupe_list.h"

#include "dupelist/list_writer.h"
#include "runtime/dos.h"
#include "text/text.h"

namespace {

DupeList the_list;

// Every line begins alike: 0 name length (1 to 40), 1 its fields after the
// first, 2 first area (16 bits), 4 next in its chain. A packed line then
// holds its name at 8 and its areas, 16 bits each, after it. An open line
// holds 8 its first overflow chunk, 12 its last, 16 its text's width, 18 its
// name, and after the name room for kInlineFields areas. An overflow chunk
// begins with 0 (so that a walk tells it from a line), 1 its areas, 2 the
// next chunk, then room for kChunkFields areas.
constexpr u16 kPackedHeader = 8;
constexpr u16 kOpenHeader = 18;
constexpr u16 kInlineFields = 4;
constexpr u16 kChunkHeader = 6;
constexpr u16 kChunkFields = 8;
constexpr u16 kChunkSize = kChunkHeader + 2 * kChunkFields;

// Chains from a table of fixed size: at the most lines memory holds they
// are a few lines long.
constexpr u32 kBucketCount = 4096;

constexpr u16 kMaxListLine = 255;
constexpr u16 kNameWidth = 12;
constexpr u16 kAreaWidth = 6;
constexpr u32 kMostArea = 0xFFFF;

// A list changed since its last write-out reaches the disk after a second
// (or five times the last write-out's cost, when that is longer).
constexpr u32 kWriteTicks = 18;
constexpr u32 kWriteCostFactor = 5;
// The clock is read every so many matches.
constexpr u32 kMatchesAClockLook = 64;

FarAddress BucketOf(const DupeList& list, u32 hash) {
  return list.Buckets + (hash & (kBucketCount - 1)) * 4;
}

u16 OpenLineSize(u8 name_length) {
  return static_cast<u16>(kOpenHeader + name_length + 2 * kInlineFields);
}
u16 PackedLineSize(u8 name_length, u8 fields) {
  return static_cast<u16>(kPackedHeader + name_length + 2 * (1 + fields));
}

FarAddress Room(u32 bytes) {
  const FarAddress at = LastingRoom(bytes);
  if (at == 0) RunOutOfMemory();
  return at;
}

// The areas of an open line after its first, into `areas`; gives how many.
u8 OpenLineAreas(FarAddress line, u16* areas) {
  const u8 fields = FarByte(line + 1);
  const u8 length = FarByte(line);
  const u8 inline_fields = fields < kInlineFields ? fields : static_cast<u8>(kInlineFields);
  FarRead(line + kOpenHeader + length, areas, static_cast<u16>(2 * inline_fields));
  u16 taken = inline_fields;
  for (FarAddress chunk = FarDword(line + 8); chunk != 0 && taken < fields; chunk = FarDword(chunk + 2)) {
    const u8 in_chunk = FarByte(chunk + 1);
    FarRead(chunk + kChunkHeader, areas + taken, static_cast<u16>(2 * in_chunk));
    taken = static_cast<u16>(taken + in_chunk);
  }
  return fields;
}

void AddField(DupeList& list, FarAddress line, u16 area) {
  const u8 fields = FarByte(line + 1);
  if (fields < kInlineFields) {
    FarSetWord(line + kOpenHeader + FarByte(line) + 2 * fields, area);
  } else {
    FarAddress chunk = FarDword(line + 12);
    if (chunk == 0 || FarByte(chunk + 1) == kChunkFields) {
      const FarAddress next = Room(kChunkSize);
      FarSetByte(next, 0);
      FarSetByte(next + 1, 0);
      FarSetDword(next + 2, 0);
      if (chunk != 0) {
        FarSetDword(chunk + 2, next);
      } else {
        FarSetDword(line + 8, next);
      }
      FarSetDword(line + 12, next);
      chunk = next;
      list.End = next + kChunkSize;
    }
    const u8 in_chunk = FarByte(chunk + 1);
    FarSetWord(chunk + kChunkHeader + 2 * in_chunk, area);
    FarSetByte(chunk + 1, static_cast<u8>(in_chunk + 1));
  }
  FarSetByte(line + 1, static_cast<u8>(fields + 1));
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

// The text of a line from its name, first area and other areas.
class LineText {
 public:
  Bytes Of(const char* name, u8 length, u16 first_area, const u16* areas, u8 fields) {
    size_ = 0;
    for (u16 pad = length; pad < kNameWidth; ++pad) text_[size_++] = ' ';
    // CR, LF and Ctrl-Z as '?', so that no name breaks the list apart.
    for (u16 k = 0; k < length; ++k) {
      const char c = name[k];
      text_[size_++] = c == '\r' || c == '\n' || c == '\x1A' ? '?' : c;
    }
    AppendField(first_area);
    for (u16 k = 0; k < fields; ++k) AppendField(areas[k]);
    return {text_, size_};
  }

 private:
  void AppendField(u16 area) {
    const NumberDigits digits(static_cast<i64>(area));
    const Bytes number = digits.View();
    for (u16 pad = number.size; pad < kAreaWidth; ++pad) text_[size_++] = ' ';
    for (u16 k = 0; k < number.size; ++k) text_[size_++] = number[k];
  }

  char text_[kMaxListLine + 1];
  u16 size_ = 0;
};

}  // namespace

DupeList& TheList() {
  return the_list;
}

void WriteListHeader(DupeList& list) {
  list.DupCount = 0;
  list.Created = true;
  list.Dirty = true;
  list.Buckets = Room(kBucketCount * 4);
  FarFill(list.Buckets, 0, kBucketCount * 4);
  list.Packed = list.Buckets + kBucketCount * 4;
  list.Open = list.Packed;
  list.End = list.Packed;
  WriteOut(list);
}

Listed FindListed(DupeList& list, Bytes name, u32 hash) {
  char stored[kOpenHeader + 40];
  for (FarAddress line = FarDword(BucketOf(list, hash)); line != 0; line = FarDword(line + 4)) {
    const u16 header = line >= list.Open ? kOpenHeader : kPackedHeader;
    FarRead(line, stored, static_cast<u16>(header + name.size));
    if (static_cast<u8>(stored[0]) != name.size) continue;
    if (memcmp(stored + header, name.data, name.size) == 0) {
      u16 first_area;
      memcpy(&first_area, stored + 2, 2);
      return {line, first_area};
    }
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
  if (area > kMostArea || other_area > kMostArea) RunOutOfMemory();
  FarAddress line = listed.line;
  if (line == 0) {
    // The line is whole before it is listed, so that running out of room
    // cannot leave a part of it on the list.
    const u8 length = static_cast<u8>(name.size);
    line = Room(OpenLineSize(length));
    list.End = line + OpenLineSize(length);
    char header[kOpenHeader];
    header[0] = static_cast<char>(length);
    header[1] = 0;
    const u16 first = static_cast<u16>(area);
    memcpy(header + 2, &first, 2);
    const FarAddress bucket = BucketOf(list, hash);
    const u32 next = FarDword(bucket);
    memcpy(header + 4, &next, 4);
    memset(header + 8, 0, 8);
    const u16 width = static_cast<u16>((length > kNameWidth ? length : kNameWidth) + kAreaWidth);
    memcpy(header + 16, &width, 2);
    FarWrite(line, header, kOpenHeader);
    FarWrite(line + kOpenHeader, name.data, length);
    FarSetDword(bucket, line);
    ++list.OpenLines;
    list.Dirty = true;
  }
  // Every match counts, also those whose field no longer fits on the line.
  list.DupCount += count;
  u16 width = FarWord(line + 16);
  u32 room = width < kMaxListLine ? (kMaxListLine - width) / kAreaWidth : 0;
  if (room > count) room = count;
  for (u32 k = 0; k < room; ++k) AddField(list, line, static_cast<u16>(other_area));
  if (room > 0) {
    FarSetWord(line + 16, static_cast<u16>(width + room * kAreaWidth));
    list.Dirty = true;
  }
  WriteOutWhenDue(list, count);
}

void PackOpenLines(DupeList& list) {
  if (list.OpenLines == 0) return;
  // Each line packed is written where the packed lines before it end. That
  // is over the open lines themselves when it never reaches past the open
  // line it packs, whose overflow chunks, and those of the lines before, are
  // read by then; otherwise the packed lines are made in the room of the
  // step (the partner's table is gone) and then moved down.
  EndStep();
  u32 size = 0;
  bool in_place = true;
  for (FarAddress at = list.Open; at < list.End;) {
    const u8 length = FarByte(at);
    if (length == 0) {
      at += kChunkSize;
      continue;
    }
    // The open lines stand at the heads of their chains, before every packed
    // line: they leave the chains first.
    char name[40];
    FarRead(at + kOpenHeader, name, length);
    const FarAddress bucket = BucketOf(list, HashOf(Bytes(name, length)));
    FarAddress head = FarDword(bucket);
    while (head >= list.Open) head = FarDword(head + 4);
    FarSetDword(bucket, head);
    size += PackedLineSize(length, FarByte(at + 1));
    at += OpenLineSize(length);
    if (list.Open + size > at) in_place = false;
  }
  const FarAddress packed = in_place ? list.Open : StepRoom(size);
  if (packed == 0) RunOutOfMemory();
  FarAddress to = packed;
  char record[kPackedHeader + 40 + 2 * 41];
  for (FarAddress at = list.Open; at < list.End;) {
    const u8 length = FarByte(at);
    if (length == 0) {
      at += kChunkSize;
      continue;
    }
    FarRead(at, record, 4);
    u16* areas = reinterpret_cast<u16*>(record + kPackedHeader + length);
    FarRead(at + 2, areas, 2);
    const u8 fields = OpenLineAreas(at, areas + 1);
    FarRead(at + kOpenHeader, record + kPackedHeader, length);
    const u16 record_size = PackedLineSize(length, fields);
    at += OpenLineSize(length);
    FarWrite(to, record, record_size);
    to += record_size;
  }
  if (!in_place) FarCopy(list.Open, packed, size);
  EndStep();
  ReleaseLastingRoom(list.Open + size);
  // Back into the chains, in the order they were made.
  for (FarAddress at = list.Open; at < list.Open + size;) {
    const u8 length = FarByte(at);
    char name[40];
    FarRead(at + kPackedHeader, name, length);
    const FarAddress bucket = BucketOf(list, HashOf(Bytes(name, length)));
    FarSetDword(at + 4, FarDword(bucket));
    FarSetDword(bucket, at);
    at += PackedLineSize(length, FarByte(at + 1));
  }
  list.Open += size;
  list.End = list.Open;
  list.OpenLines = 0;
}

void ForEachLineText(const DupeList& list, void (*line)(void* context, Bytes text), void* context) {
  static LineText text;
  char name[40];
  u16 areas[42];
  for (FarAddress at = list.Packed; at < list.Open;) {
    const u8 length = FarByte(at);
    const u8 fields = FarByte(at + 1);
    FarRead(at + kPackedHeader, name, length);
    FarRead(at + kPackedHeader + length, areas, static_cast<u16>(2 * (1 + fields)));
    line(context, text.Of(name, length, areas[0], areas + 1, fields));
    at += PackedLineSize(length, fields);
  }
  for (FarAddress at = list.Open; at < list.End;) {
    const u8 length = FarByte(at);
    if (length == 0) {
      at += kChunkSize;
      continue;
    }
    FarRead(at + kOpenHeader, name, length);
    const u8 fields = OpenLineAreas(at, areas);
    line(context, text.Of(name, length, FarWord(at + 2), areas, fields));
    at += OpenLineSize(length);
  }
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
