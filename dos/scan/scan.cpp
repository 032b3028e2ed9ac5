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
  while (!scan_reader.AtEnd()) {
    scan_reader.NextRecord(partner_record);
    const u32 partner = scan_reader.RecordIndex();
    const Bytes partner_name = AreaName(partner_record);
    if (partner_name.empty() || partner == state.SingleArea) continue;
    LoadNameTable(partner, state.IgnoreExtensions);
    own_index.GoToRecord(0);
    u32 position = 0;
    while (!own_index.AtEnd()) {
      own_index.NextRecord(entry);
      CompareEntry(state, entry, position++, area, partner, partner_name);
    }
    if (position > 0) CheckAbortKey(TheList().DupCount);
  }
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
