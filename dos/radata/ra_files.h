// Where the RA files are and how they are opened, and the three record
// layouts the program reads: CONFIG.RA (the file-database path), FILES.RA
// (the areas' names) and the index files (the file names).
#pragma once

#include "radata/record_file.h"
#include "runtime/types.h"
#include "text/text.h"

inline constexpr u16 kConfigRecordSize = 6331;
inline constexpr u16 kAreaRecordSize = 168;
inline constexpr u16 kIndexRecordSize = 41;

struct RaFiles {
  TextBuffer<260> RaPath;   // from RA, with its delimiter
  TextBuffer<264> IdxPath;  // the file-database path + "Idx\"
  // A "Cannot Open " line was written: even a run that went on past a
  // skipped area then ends with kCannotOpenStatus.
  bool CannotOpenReported = false;
};

RaFiles& TheBoard();

// Forms RaPath from RA, reads the first record of CONFIG.RA and forms
// IdxPath. A CONFIG.RA that cannot be opened gives its "Cannot Open " line and
// ends the run with kCannotOpenStatus.
void LoadRaPaths(RaFiles& board);

// FILES.RA with 168-byte records; on failure the "Cannot Open " line and the
// end of the run. Returns only on success.
void OpenAreaFile(RaFiles& board, RecordFile& file);
// The index of `area`; writes nothing on failure.
bool OpenIndexFile(RaFiles& board, u32 area, RecordFile& file);
// "Cannot Open " + the index path of `area` on the console output.
void ReportIndexCannotOpen(RaFiles& board, u32 area);

// The name in an area record (empty: the slot is not in use), and in an index
// record (empty: an empty entry), their length bytes kept within the record.
Bytes AreaName(const u8* record);
Bytes IndexName(const u8* record);
