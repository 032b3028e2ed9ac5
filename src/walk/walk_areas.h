// The area walk and the pairwise scan of the file areas' names.
#pragma once

#include <optional>

namespace qb {

struct ScanRun;
struct BoardSnapshot;
class TaskTeam;

// Walks FILES.RA (all areas, or the one SingleArea names) and records every
// match in the list. The load starts `team` unless it is there already; it
// is left to the caller, whose list's last write-outs may use it too.
void WalkAreas(ScanRun& state, std::optional<TaskTeam>& team);
void WalkAreas(ScanRun& state);
// The walk over a board already read (WalkAreas reads it with LoadBoard),
// its areas counted on the team's threads; or on this thread alone.
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board, TaskTeam& team);
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board);

}  // namespace qb
