// The walk: every area in use (or the one /S names) is scanned in turn, each
// against its partners in FILES.RA order. For each pairing the partner's
// names are loaded into a table that counts them, and every entry of the
// scanned area is looked up there once: a name the partner holds c times is
// c matches, entered in the list at once, so that the time grows with the
// board and the list, not with the matches.
#include "scan/scan.h"

#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "run/run_end.h"
#include "runtime/far_memory.h"
#include "scan/name_table.h"
#include "screen/status_display.h"
#include "text/text.h"

namespace {

// The readers: the walk's own of FILES.RA, the scan's second one, and the
// scanned area's index.
RecordFile walk_reader;
RecordFile scan_reader;
RecordFile own_index;

u8 area_record[kAreaRecordSize];
u8 partner_record[kAreaRecordSize];

// One entry of the scanned area against the loaded partner. The keyboard is
// polled where the Linux build polls, so that a key typed ahead ends both at
// the same entry: before each entry whose matches count (after the one
// before it) and after a pairing's last entry.
void CompareEntry(const RunState& state, const u8* entry, u32 position, u32 area, u32 partner,
                  Bytes partner_name) {
  DupeList& list = TheList();
  const Bytes name = IndexName(entry);
  u32 count = 0;
  u32 hash = 0;
  Listed listed;
  bool counts = false;
  if (!name.empty()) {
    const Bytes comparable = ComparableName(name, state.IgnoreExtensions);
    count = TableCount(comparable, HashOf(comparable));
    if (count > 0) {
      hash = HashOf(name);
      listed = FindListed(list, name, hash);
      counts = listed.line == 0 || listed.first_area == area;
    }
  }
  if (counts && position > 0) CheckAbortKey(list.DupCount);
  KeepScreenMoving();
  ShowCurrentFile(name);
  ShowCheckingArea(partner_name);
  if (count > 0) {
    // The tally shown is the one before the last of these matches is entered.
    ShowDupCount(counts ? list.DupCount + count - 1 : list.DupCount);
    RecordMatches(list, listed, name, hash, area, partner, count);
  }
}

// The scanned area's own entries, read once at its first pairing and kept in
// the step room for the whole scan: for each, the hash of its form for
// matching and its name. Most entries match nothing, and the partner table's
// filter says so from the hash alone. An index without room there, or one
// that grows while it is read, is read again for every pairing instead.
struct OwnEntries {
  bool cached = false;
  u32 count = 0;          // the whole records read
  FarAddress hashes = 0;  // 32 bits each
  FarAddress names = 0;   // the far address of each name (its length byte, then its bytes)
  // The read after the last whole record failed with this code: the first
  // pairing meets it after its last whole entry, as a reader of the file would.
  u16 failure = 0;
  bool failure_positioning = false;
};

OwnEntries own;

// The kept entries may take a quarter of the room left: the list and the
// partners' tables need the rest more.
constexpr u32 kKeptShare = 4;
constexpr u32 kKeptBytesAnEntry = 8 + 1 + 13;

bool CacheOwnEntries(const RunState& state) {
  own = {};
  const u32 records = own_index.RecordsNow();
  if (records * kKeptBytesAnEntry > FreeFarRoom() / kKeptShare) return false;
  own.hashes = StepRoom(records * 4);
  own.names = StepRoom(records * 4);
  if (own.hashes == 0 || own.names == 0) return false;
  own_index.GoToRecord(0);
  u8 entry[kIndexRecordSize];
  for (;;) {
    bool at_end = false;
    if (const u16 error = own_index.TryAtEnd(at_end); error != 0) {
      own.failure = error;
      own.failure_positioning = true;
      break;
    }
    if (at_end) break;
    if (const u16 error = own_index.TryNextRecord(entry); error != 0) {
      own.failure = error;
      break;
    }
    if (own.count == records) return false;
    const Bytes name = IndexName(entry);
    const FarAddress at = StepRoom(1 + name.size);
    if (at == 0) return false;
    FarWrite(at, entry, static_cast<u16>(1 + name.size));
    FarSetByte(at, static_cast<u8>(name.size));
    const u32 hash = name.empty() ? 0 : HashOf(ComparableName(name, state.IgnoreExtensions));
    FarSetDword(own.hashes + own.count * 4, hash);
    FarSetDword(own.names + own.count * 4, at);
    ++own.count;
  }
  own.cached = true;
  MarkStep();
  return true;
}

Bytes OwnName(u32 position, char (&name)[40]) {
  const FarAddress at = FarDword(own.names + position * 4);
  const u8 length = FarByte(at);
  FarRead(at + 1, name, length);
  return {name, length};
}

// A pairing over the kept entries: only those the filter lets through are
// looked at, and the screen is given what the entry-by-entry loop would show
// wherever it can be seen (a poll, a tally, the pairing's end).
void ComparePairingKept(const RunState& state, u32 area, u32 partner, Bytes partner_name, bool first) {
  DupeList& list = TheList();
  u32 hashes[64];
  char name_room[40];
  char before_room[40];
  for (u32 position = 0; position < own.count; ++position) {
    if (position % 64 == 0) {
      const u32 left = own.count - position;
      FarRead(own.hashes + position * 4, hashes, static_cast<u16>(4 * (left < 64 ? left : 64)));
    }
    const u32 comparable_hash = hashes[position % 64];
    if (!TableMayHold(comparable_hash)) continue;
    const Bytes name = OwnName(position, name_room);
    if (name.empty()) continue;
    const u32 count = TableCount(ComparableName(name, state.IgnoreExtensions), comparable_hash);
    if (count == 0) continue;
    const u32 hash = HashOf(name);
    const Listed listed = FindListed(list, name, hash);
    const bool counts = listed.line == 0 || listed.first_area == area;
    if (counts && position > 0) {
      ShowCurrentFile(OwnName(position - 1, before_room));
      ShowCheckingArea(partner_name);
      CheckAbortKey(list.DupCount);
    }
    KeepScreenMoving();
    ShowCurrentFile(name);
    ShowCheckingArea(partner_name);
    ShowDupCount(counts ? list.DupCount + count - 1 : list.DupCount);
    RecordMatches(list, listed, name, hash, area, partner, count);
  }
  if (own.count > 0) {
    KeepScreenMoving();
    ShowCurrentFile(OwnName(own.count - 1, name_room));
    ShowCheckingArea(partner_name);
  }
  if (first && own.failure != 0)
    FailFileOperation(own.failure, own.failure_positioning ? Bytes("positioning") : Bytes("reading"),
                      own_index.Path());
  if (own.count > 0) CheckAbortKey(list.DupCount);
}

void ScanArea(const RunState& state, u32 area) {
  RaFiles& board = TheBoard();
  if (!OpenIndexFile(board, area, own_index)) {
    // Only the scanned area is skipped; the walk goes on.
    ReportIndexCannotOpen(board, area);
    return;
  }
  OpenAreaFile(board, scan_reader);
  // In all-areas mode the partners are the areas after this one.
  if (state.SingleArea == 0) scan_reader.GoToRecord(area);
  u8 entry[kIndexRecordSize];
  bool first = true;
  own = {};
  while (!scan_reader.AtEnd()) {
    scan_reader.NextRecord(partner_record);
    const u32 partner = scan_reader.RecordIndex();
    const Bytes partner_name = AreaName(partner_record);
    if (partner_name.empty() || partner == state.SingleArea) continue;
    if (first && !CacheOwnEntries(state)) {
      own = {};
      EndStep();
    }
    if (!LoadNameTable(partner, state.IgnoreExtensions)) {
      // Without the kept entries there may be room for the table.
      if (!own.cached) RunOutOfMemory();
      own = {};
      ClearStepMark();
      EndStep();
      if (!LoadNameTable(partner, state.IgnoreExtensions)) RunOutOfMemory();
    }
    if (own.cached) {
      ComparePairingKept(state, area, partner, partner_name, first);
    } else {
      own_index.GoToRecord(0);
      u32 position = 0;
      while (!own_index.AtEnd()) {
        own_index.NextRecord(entry);
        CompareEntry(state, entry, position++, area, partner, partner_name);
      }
      if (position > 0) CheckAbortKey(TheList().DupCount);
    }
    first = false;
  }
  ClearStepMark();
  EndStep();
  scan_reader.CloseRecords();
  own_index.CloseRecords();
  // No later scan adds to this one's lines.
  PackOpenLines(TheList());
}

}  // namespace

void WalkAreas(const RunState& state) {
  RaFiles& board = TheBoard();
  SetDoing("scanning the areas");
  OpenAreaFile(board, walk_reader);
  if (state.SingleArea != 0) {
    walk_reader.GoToRecord(state.SingleArea - 1u);
    walk_reader.NextRecord(area_record);
    const Bytes name = AreaName(area_record);
    if (!name.empty()) {
      ShowAreaLabel(walk_reader.RecordIndex(), name);
      ScanArea(state, walk_reader.RecordIndex());
    }
  } else {
    while (!walk_reader.AtEnd()) {
      walk_reader.NextRecord(area_record);
      const Bytes name = AreaName(area_record);
      if (name.empty()) continue;
      ShowAreaLabel(walk_reader.RecordIndex(), name);
      ScanArea(state, walk_reader.RecordIndex());
    }
  }
  walk_reader.CloseRecords();
}
