#include "radata/ra_files.h"

#include "run/run_end.h"
#include "screen/screen_platform.h"

namespace {

RaFiles board_files;
constexpr u16 kConfigFileDbOffset = 3089;

// WithTrailingDelimiter as the DOS build delimits: '\' unless the text is
// empty or ends in NUL, ':', '\' or '/'.
template <u16 N>
void AppendDirectory(TextBuffer<N>& path, Bytes directory) {
  path.Append(directory);
  if (directory.empty()) return;
  const char last = directory[directory.size - 1];
  if (last != '\0' && last != ':' && last != '\\' && last != '/') path.Append('\\');
}

template <u16 N>
void ReportCannotOpen(RaFiles& board, TextBuffer<N>& path) {
  board.CannotOpenReported = true;
  TextBuffer<300> line;
  line.Append("Cannot Open ");
  line.Append(path.View());
  line.Append("\r\n");
  screen::ConsoleWrite(line.View());
}

template <u16 N>
void IndexPath(RaFiles& board, u32 area, TextBuffer<N>& path) {
  path.Append(board.IdxPath.View());
  path.Append("FDB");
  path.Append(NumberDigits(static_cast<i64>(area)).View());
  path.Append(".Idx");
}

}  // namespace

RaFiles& TheBoard() {
  return board_files;
}

void LoadRaPaths(RaFiles& board) {
  TextBuffer<255> ra;
  EnvValue("RA", ra);
  board.RaPath.Clear();
  AppendDirectory(board.RaPath, ra.View());

  TextBuffer<300> config_path;
  config_path.Append(board.RaPath.View());
  config_path.Append("CONFIG.RA");
  RecordFile config;
  if (!config.Open(config_path.View(), kConfigRecordSize)) {
    ReportCannotOpen(board, config_path);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  // Of the record only the file-database path is kept: its length byte and
  // up to 255 characters.
  u8 database_path[256];
  config.NextRecordKeeping(kConfigFileDbOffset, sizeof database_path, database_path);
  config.CloseRecords();

  const Bytes database(reinterpret_cast<const char*>(database_path + 1), database_path[0]);
  board.IdxPath.Clear();
  AppendDirectory(board.IdxPath, database);
  board.IdxPath.Append("Idx\\");
}

void OpenAreaFile(RaFiles& board, RecordFile& file) {
  TextBuffer<300> path;
  path.Append(board.RaPath.View());
  path.Append("FILES.RA");
  if (!file.Open(path.View(), kAreaRecordSize)) {
    ReportCannotOpen(board, path);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
}

bool OpenIndexFile(RaFiles& board, u32 area, RecordFile& file) {
  TextBuffer<300> path;
  IndexPath(board, area, path);
  return file.Open(path.View(), kIndexRecordSize);
}

void ReportIndexCannotOpen(RaFiles& board, u32 area) {
  TextBuffer<300> path;
  IndexPath(board, area, path);
  ReportCannotOpen(board, path);
}

Bytes AreaName(const u8* record) {
  const u8 length = record[4];
  return {reinterpret_cast<const char*>(record + 5), static_cast<u16>(length > 163 ? 163 : length)};
}

Bytes IndexName(const u8* record) {
  const u8 length = record[0];
  return {reinterpret_cast<const char*>(record + 1), static_cast<u16>(length > 40 ? 40 : length)};
}
