// How the process keeps the memory it frees, set once at start-up.
#pragma once

namespace qb {

// The phases of a run allocate arrays of megabytes and free them in turn.
// Kept for the allocations that follow, their pages serve again, where
// memory handed back to the system comes back as fresh pages, each taking a
// page fault. Nothing to set where the allocator keeps it already (Windows).
void KeepFreedMemory();

}  // namespace qb
