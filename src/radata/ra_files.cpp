/*
 * Works out where the installation's files lie and opens them as record files. LoadRaPaths has to
 * run first, because the area and index paths are built on the RaPath and IdxPath it sets. The
 * opens here all go through OpenRecordPath, which falls back on the case-insensitive resolver. A
 * failure on CONFIG.RA or FILES.RA ends the run, while OpenIndexFile returns empty and leaves the
 * cause in OpenErrors, where ReportCannotOpen later finds it by the same path.
 */
#include "radata/ra_files.h"

#include <array>
#include <cerrno>

#include "platform/file_ops.h"
#include "platform/native_path.h"
#include "platform/run_end.h"
#include "radata/host_path.h"
#include "radata/records.h"
#include "text/text.h"

namespace qb {

std::string ConfigFilePath(const RaFiles& board) {
  return board.RaPath + "CONFIG.RA";
}
std::string AreaFilePath(const RaFiles& board) {
  return board.RaPath + "FILES.RA";
}
std::string IndexFilePath(const RaFiles& board, std::uint32_t area) {
  return board.IdxPath + IndexFileName(area);
}
std::string IndexFileName(std::uint32_t area) {
  return "FDB" + std::to_string(area) + ".Idx";
}

std::optional<RecordFile> OpenRecordPath(RaFiles& board, const std::string& path, std::size_t record_size) {
  FileOps& files = *board.Files;
  // The name as built is tried first; only a name that is not there is looked
  // up without regard to letter case (on Windows the system has done that
  // already). Report lines keep the name as built.
  if (auto file = OpenRecords(files, path, record_size)) return file;
  if (kDosPathsAreNative || (errno != ENOENT && errno != ENOTDIR)) return std::nullopt;
  // Saved because the directory reads in Resolve can overwrite errno.
  const int error = errno;
  int descriptor_error = 0;
  const std::string resolved = board.Paths.Resolve(files, path, &descriptor_error);
  // Resolve cuts at the first NUL, so the comparison does too; otherwise a path with a NUL would
  // always seem to have been changed.
  if (resolved == path.substr(0, path.find('\0'))) {
    // A directory that could not be listed may yet hold the file in another case.
    errno = descriptor_error != 0 ? descriptor_error : error;
    return std::nullopt;
  }
  return OpenRecords(files, resolved, record_size, path);
}

void ReportCannotOpen(RaFiles& board, const std::string& path) {
  board.CannotOpenReported = true;
  ++board.CannotOpenLines;
  // Each drive is noted once, however many paths on it fail.
  if (const std::optional<char> drive = UnmappedDrive(path);
      drive && board.UnmappedDrives.find(*drive) == std::string::npos)
    board.UnmappedDrives.push_back(*drive);
  board.ConsoleWrite("Cannot Open " + path + "\r\n");
  // Copied out under the lock so that the IndexNotRead callback runs without it. Paths that
  // OpenIndexFile did not record, such as that of CONFIG.RA, find no entry and stop after the
  // console line.
  std::optional<UnreadIndex> unread;
  {
    std::lock_guard<std::mutex> lock(board.OpenErrorsMutex);
    if (const auto failed = board.OpenErrors.find(path); failed != board.OpenErrors.end())
      unread = UnreadIndex{failed->second.first, path, OpenFailureReason(failed->second.second)};
  }
  if (!unread) return;
  board.UnreadIndexes.push_back(*unread);
  if (board.IndexNotRead) board.IndexNotRead(*unread);
}

void LoadRaPaths(RaFiles& board) {
  board.RaPath = HostPath(EnvValue("RA", board.Environment), board.Environment, board.Drives);
  // An empty RA stays empty, so CONFIG.RA is then looked for in the current directory.
  if (!board.RaPath.empty()) board.RaPath = HostDirectory(board.RaPath);

  const std::string config_path = ConfigFilePath(board);
  std::optional<RecordFile> config = OpenRecordPath(board, config_path, kConfigRecordSize);
  if (!config) {
    ReportCannotOpen(board, config_path);
    // EndRun must not return, as the code below uses `config` without another check.
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  std::array<std::uint8_t, kConfigRecordSize> record;
  config->NextRecord(record);
  config->CloseRecords();

  // The path inside CONFIG.RA is a DOS path too and goes through the same drive mapping: with C:
  // on "/dos", "C:\RA\FDB" gives the IdxPath "/dos/RA/FDB/Idx/".
  const std::string database =
      HostPath(DecodeConfigRecord(record).FileDatabasePath, board.Environment, board.Drives);
  board.IdxPath = HostDirectory(database) + "Idx" + kPathDelimiter;
}

RecordFile OpenAreaFile(RaFiles& board) {
  const std::string path = AreaFilePath(board);
  std::optional<RecordFile> file = OpenRecordPath(board, path, kAreaRecordSize);
  if (!file) {
    ReportCannotOpen(board, path);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  return std::move(*file);
}

std::optional<RecordFile> OpenIndexFile(RaFiles& board, std::uint32_t area) {
  std::string path = IndexFilePath(board, area);
  std::optional<RecordFile> file = OpenRecordPath(board, path, kIndexRecordSize);
  if (!file) {
    // Taking the lock and adding to the map may change errno, so it is saved here and put back for
    // the caller.
    const int error = errno;
    {
      std::lock_guard<std::mutex> lock(board.OpenErrorsMutex);
      board.OpenErrors[std::move(path)] = {area, error};
    }
    errno = error;
  }
  return file;
}

}  // namespace qb
