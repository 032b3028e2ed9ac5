// Where the RA files are and how they are opened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radata/host_path.h"
#include "radata/record_file.h"

namespace qb {

class FileOps;

// An area whose index could not be opened: its "Cannot Open " line, and why.
struct UnreadIndex {
  std::uint32_t area;
  std::string path;    // as built, as the line shows it
  std::string reason;  // the system's words
};

// The files of one installation: where they are, and how they are opened.
struct RaFiles {
  FileOps* Files = nullptr;
  const char* const* Environment = nullptr;  // RA, QUELLBRAND_DRIVE_X
  DriveTable Drives;                         // --drive and --dosbox-conf, before QUELLBRAND_DRIVE_X
  // Where "Cannot Open " lines go (the screen's console output).
  std::function<void(std::string_view)> ConsoleWrite;
  std::string RaPath;   // from RA, with its delimiter
  std::string IdxPath;  // from CONFIG.RA's file-database path
  // A "Cannot Open " line was written: even a run that went on past a skipped
  // area then ends with kCannotOpenStatus.
  bool CannotOpenReported = false;
  std::uint64_t CannotOpenLines = 0;
  // The drives (upper case, in the order met) that a path which could not be
  // opened began with and that nothing mapped, for the hint at the end.
  std::string UnmappedDrives;
  PathResolver Paths;
  // Each index whose "Cannot Open " line was written, in that order; each is
  // also handed to IndexNotRead, when set, as its line is written.
  std::vector<UnreadIndex> UnreadIndexes;
  std::function<void(const UnreadIndex&)> IndexNotRead;
  // Why OpenIndexFile failed, by the path as built, for the line's reason. The
  // indexes are opened on several threads, their lines written on one.
  std::mutex OpenErrorsMutex;
  std::map<std::string, std::pair<std::uint32_t, int>> OpenErrors;  // path -> area, errno
};

// Forms RaPath from the variable RA, reads the first record of CONFIG.RA and
// forms IdxPath. A CONFIG.RA that cannot be opened gives its "Cannot Open "
// line and ends the run with kCannotOpenStatus.
void LoadRaPaths(RaFiles& board);

std::string ConfigFilePath(const RaFiles& board);                     // RaPath + "CONFIG.RA"
std::string AreaFilePath(const RaFiles& board);                       // RaPath + "FILES.RA"
std::string IndexFilePath(const RaFiles& board, std::uint32_t area);  // IdxPath + IndexFileName

// "FDB" + number + ".Idx".
std::string IndexFileName(std::uint32_t area);

// Opens a built path through the case-insensitive resolver; on failure errno
// tells why, EMFILE or ENFILE also when a directory on the way could not be
// listed for want of descriptors.
std::optional<RecordFile> OpenRecordPath(RaFiles& board, const std::string& path, std::size_t record_size);

// FILES.RA with 168-byte records; on failure the "Cannot Open " line and the
// end of the run (kCannotOpenStatus). Returns only on success.
RecordFile OpenAreaFile(RaFiles& board);
// The index of `area` with 41-byte records; writes nothing on failure, errno
// set as by OpenRecordPath and kept for ReportCannotOpen.
std::optional<RecordFile> OpenIndexFile(RaFiles& board, std::uint32_t area);
// "Cannot Open " + path on the console output; for an index, noted in
// UnreadIndexes with the reason its open failed.
void ReportCannotOpen(RaFiles& board, const std::string& path);

}  // namespace qb
