// The list's JSON and CSV forms, written at the moments the text list is
// (after the header, at least once a second while matches come in, at every
// end), each by atomic replacement, or once at the end when they go to
// standard output. run/ hands WriteMachineLists to the list as its
// AfterWriteOut.
#pragma once

namespace qb {

struct DupeList;
struct RunEnd;

// The files, after a write-out of the list while the run goes on.
void WriteMachineLists(DupeList& list);
// At the end of a run whose list was created: the files, then (once the
// terminal is given back) standard output. A failure ends the run as any
// failed write does.
void FinishMachineLists(DupeList& list, const RunEnd& end);
void WriteMachineListsToStandardOutput(DupeList& list, const RunEnd& end);

}  // namespace qb
