// The area walk and the pairwise scan of the file areas' names.
#pragma once

namespace qb {

struct ScanRun;
struct BoardSnapshot;
class TaskTeam;

// Walks FILES.RA (all areas, or the one SingleArea names) and records every
// match in the list.
void WalkAreas(ScanRun& state);
// The walk over a board already read (WalkAreas reads it with LoadBoard),
// its areas counted on the team's threads; or on this thread alone.
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board, TaskTeam& team);
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board);

}  // namespace qb
