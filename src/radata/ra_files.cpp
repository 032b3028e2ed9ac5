#include "radata/ra_files.h"

#include <array>
#include <cerrno>

#include "platform/file_ops.h"
#include "radata/host_path.h"
#include "radata/records.h"
#include "platform/run_end.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"
#include "text/text.h"

namespace qb {

std::string ConfigFilePath(const RunState& state) {
  return state.RaPath + "CONFIG.RA";
}
std::string AreaFilePath(const RunState& state) {
  return state.RaPath + "FILES.RA";
}
std::string IndexFilePath(const RunState& state, std::uint32_t area) {
  return state.IdxPath + IndexFileName(area);
}
std::string IndexFileName(std::uint32_t area) {
  return "FDB" + std::to_string(area) + ".Idx";
}

std::optional<RecordFile> OpenRecordPath(RunState& state, const std::string& path, std::size_t record_size) {
  FileOps& files = *state.Files;
  // The name as built is tried first; only a name that is not there is looked
  // up without regard to letter case. Report lines keep the name as built.
  if (auto file = OpenRecords(files, path, record_size)) return file;
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  const int error = errno;
  const std::string resolved = state.Paths.Resolve(files, path);
  if (resolved == path.substr(0, path.find('\0'))) {
    errno = error;
    return std::nullopt;
  }
  return OpenRecords(files, resolved, record_size, path);
}

void ReportCannotOpen(RunState& state, const std::string& path) {
  state.CannotOpenReported = true;
  state.Platform->ConsoleWrite("Cannot Open " + path + "\r\n");
}

void LoadRaPaths(RunState& state) {
  state.RaPath = HostPath(EnvValue("RA", state.Environment), state.Environment);
  if (!state.RaPath.empty()) state.RaPath = WithTrailingDelimiter(state.RaPath);

  const std::string config_path = ConfigFilePath(state);
  std::optional<RecordFile> config = OpenRecordPath(state, config_path, kConfigRecordSize);
  if (!config) {
    ReportCannotOpen(state, config_path);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  std::array<std::uint8_t, kConfigRecordSize> record;
  NextRecord(*config, record);
  CloseRecords(*config);

  const std::string database = HostPath(DecodeConfigRecord(record).FileDatabasePath, state.Environment);
  state.IdxPath = WithTrailingDelimiter(database) + "Idx/";
}

RecordFile OpenAreaFile(RunState& state) {
  const std::string path = AreaFilePath(state);
  std::optional<RecordFile> file = OpenRecordPath(state, path, kAreaRecordSize);
  if (!file) {
    ReportCannotOpen(state, path);
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  return std::move(*file);
}

std::optional<RecordFile> OpenIndexFile(RunState& state, std::uint32_t area) {
  return OpenRecordPath(state, IndexFilePath(state, area), kIndexRecordSize);
}

}  // namespace qb
