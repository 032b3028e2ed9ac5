#include "scan/name_table.h"

#include "radata/ra_files.h"
#include "run/run_end.h"
#include "runtime/far_memory.h"
#include "text/text.h"

namespace {

// The slots: the far address of a name's entry, 0 for a free slot; at most
// three quarters of them are used. An entry: 0 count, 4 hash, 8 length, 9 the name.
constexpr u16 kEntryHeader = 9;

// A bit for each value of the hash's low bits that some name of the table
// has: most entries of a scan match nothing, and the bit tells so without
// going to far memory.
constexpr u32 kFilterBits = 32768;
u32 filter[kFilterBits / 32];

bool MayHold(u32 hash) {
  const u32 bit = (hash >> 7) & (kFilterBits - 1);
  return (filter[bit / 32] >> (bit % 32)) & 1;
}

void NoteInFilter(u32 hash) {
  const u32 bit = (hash >> 7) & (kFilterBits - 1);
  filter[bit / 32] |= u32{1} << (bit % 32);
}

FarAddress slots = 0;
u32 slot_mask = 0;
u32 names_held = 0;

RecordFile index_file;

u32 SlotCountFor(u32 records) {
  u32 count = 16;
  while (count / 4 * 3 < records + 1) count *= 2;
  return count;
}

// The slot that holds `comparable`, or the free one where it would go.
FarAddress SlotOf(Bytes comparable, u32 hash, FarAddress& entry) {
  char stored[kEntryHeader + 64];
  for (u32 k = hash & slot_mask;; k = (k + 1) & slot_mask) {
    const FarAddress slot = slots + k * 4;
    entry = FarDword(slot);
    if (entry == 0) return slot;
    FarRead(entry, stored, static_cast<u16>(kEntryHeader + comparable.size));
    u32 stored_hash;
    memcpy(&stored_hash, stored + 4, 4);
    if (stored_hash == hash && static_cast<u8>(stored[8]) == comparable.size &&
        memcmp(stored + kEntryHeader, comparable.data, comparable.size) == 0)
      return slot;
  }
}

}  // namespace

Bytes ComparableName(Bytes name, bool ignore_extensions) {
  return ignore_extensions ? BaseName(name) : name;
}

bool LoadNameTable(u32 area, bool ignore_extensions) {
  RaFiles& board = TheBoard();
  if (!OpenIndexFile(board, area, index_file)) {
    ReportIndexCannotOpen(board, area);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  EndStep();
  // Slots for the entries the file holds now: a file that grows past them
  // while it is read ends the run as one too large would.
  const u32 slot_count = SlotCountFor(index_file.RecordsNow());
  slots = StepRoom(slot_count * 4);
  if (slots == 0) {
    index_file.CloseRecords();
    return false;
  }
  FarFill(slots, 0, slot_count * 4);
  slot_mask = slot_count - 1;
  names_held = 0;
  memset(filter, 0, sizeof filter);
  u8 record[kIndexRecordSize];
  while (!index_file.AtEnd()) {
    index_file.NextRecord(record);
    const Bytes name = IndexName(record);
    if (name.empty()) continue;
    const Bytes comparable = ComparableName(name, ignore_extensions);
    const u32 hash = HashOf(comparable);
    FarAddress entry;
    const FarAddress slot = SlotOf(comparable, hash, entry);
    if (entry != 0) {
      FarSetDword(entry, FarDword(entry) + 1);
      continue;
    }
    if (names_held + 1 > slot_count / 4 * 3) {
      index_file.CloseRecords();
      return false;
    }
    entry = StepRoom(kEntryHeader + comparable.size);
    if (entry == 0) {
      index_file.CloseRecords();
      return false;
    }
    char header[kEntryHeader];
    const u32 one = 1;
    memcpy(header, &one, 4);
    memcpy(header + 4, &hash, 4);
    header[8] = static_cast<char>(comparable.size);
    FarWrite(entry, header, kEntryHeader);
    FarWrite(entry + kEntryHeader, comparable.data, comparable.size);
    FarSetDword(slot, entry);
    NoteInFilter(hash);
    ++names_held;
  }
  index_file.CloseRecords();
  return true;
}

bool TableMayHold(u32 hash) {
  return MayHold(hash);
}

u32 TableCount(Bytes comparable, u32 hash) {
  if (!MayHold(hash)) return 0;
  FarAddress entry;
  SlotOf(comparable, hash, entry);
  return entry != 0 ? FarDword(entry) : 0;
}
