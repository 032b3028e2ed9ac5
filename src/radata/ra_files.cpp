// STUB: replaced by the RA file access.
#include "radata/ra_files.h"

#include "run/run_end.h"
#include "run/run_state.h"

namespace qb {
void LoadRaPaths(RunState&) {}
std::string ConfigFilePath(const RunState& state) { return state.RaPath + "CONFIG.RA"; }
std::string AreaFilePath(const RunState& state) { return state.RaPath + "FILES.RA"; }
std::string IndexFilePath(const RunState& state, std::uint32_t area) { return state.IdxPath + IndexFileName(area); }
std::string IndexFileName(std::uint32_t area) { return "FDB" + std::to_string(area) + ".Idx"; }
std::optional<RecordFile> OpenRecordPath(RunState&, const std::string&, std::size_t) { return std::nullopt; }
RecordFile OpenAreaFile(RunState&) { EndRun(EndKind::CannotOpen, kCannotOpenStatus); }
std::optional<RecordFile> OpenIndexFile(RunState&, std::uint32_t) { return std::nullopt; }
void ReportCannotOpen(RunState&, const std::string&) {}
}  // namespace qb
