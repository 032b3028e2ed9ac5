// Where the RA files are and how they are opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "radata/record_file.h"

namespace qb {

struct RunState;

// Forms RaPath from the variable RA, reads the first record of CONFIG.RA and
// forms IdxPath. A CONFIG.RA that cannot be opened gives its "Cannot Open "
// line and ends the run with kCannotOpenStatus.
void LoadRaPaths(RunState& state);

std::string ConfigFilePath(const RunState& state);                     // RaPath + "CONFIG.RA"
std::string AreaFilePath(const RunState& state);                       // RaPath + "FILES.RA"
std::string IndexFilePath(const RunState& state, std::uint32_t area);  // IdxPath + IndexFileName

// "FDB" + number + ".Idx".
std::string IndexFileName(std::uint32_t area);

// Opens a built path through the case-insensitive resolver.
std::optional<RecordFile> OpenRecordPath(RunState& state, const std::string& path, std::size_t record_size);

// FILES.RA with 168-byte records; on failure the "Cannot Open " line and the
// end of the run (kCannotOpenStatus). Returns only on success.
RecordFile OpenAreaFile(RunState& state);
// The index of `area` with 41-byte records; writes nothing on failure.
std::optional<RecordFile> OpenIndexFile(RunState& state, std::uint32_t area);
// "Cannot Open " + path on the console output.
void ReportCannotOpen(RunState& state, const std::string& path);

}  // namespace qb
