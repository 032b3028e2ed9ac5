// Building a BoardSnapshot: from the board's files, FILES.RA first and then
// the indexes a walk will need, each read once; or entry by entry, for tests
// and benchmarks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "board/board_snapshot.h"

namespace qb {

struct ScanRun;
struct ScanSettings;
class TaskTeam;

// Reads FILES.RA and the indexes the walk will need. A FILES.RA that cannot
// be opened gives its "Cannot Open " line and ends the run here, as the walk's
// first open would; every other failure is recorded, not raised. Once FILES.RA
// is read, `team` is started with LoadThreads threads, unless the caller has
// started it, and the indexes are read and their names interned on it; the
// team is the caller's to keep for the walk. Every output of a run is the
// same for any number of threads; the ids of the names are not. A break or
// termination signal stops the threads, and the run ends here.
BoardSnapshot LoadBoard(ScanRun& state, std::optional<TaskTeam>& team);

// The threads for a board of `areas` areas in use on `processors`
// processors: QUELLBRAND_THREADS from the run's environment when it is a
// number from 1 to kMostLoadThreads; else one a processor, at most kDefaultLoadThreads and
// one for every kIndexesAThread areas, and one alone where that leaves fewer
// than kLeastLoadThreads. Fewer threads than that cost more than they share
// out (bench/run-bench.sh).
inline constexpr unsigned kDefaultLoadThreads = 16;
inline constexpr unsigned kMostLoadThreads = 64;
inline constexpr unsigned kIndexesAThread = 16;
inline constexpr unsigned kLeastLoadThreads = 2;
unsigned LoadThreads(const char* const* environment, std::size_t areas, unsigned processors);
// Whether QUELLBRAND_THREADS in `environment` is unset or a number from 1 to
// kMostLoadThreads; any other value is passed over for the default.
bool ThreadsSettingIsValid(const char* const* environment);

// Building blocks of a snapshot, for snapshots built without files. With
// comparable forms (NeedsComparableForms) each new form is added right after
// its name.
void AddArea(BoardSnapshot& board, std::string name);
void AddIndexEntry(const ScanSettings& settings, BoardSnapshot& board, IndexSnapshot& index,
                   std::string_view name);

}  // namespace qb
