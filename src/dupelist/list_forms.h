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
// The files alone, telling `end`, when a list was created; a failure ends the
// run as any failed write does. A run's own end goes through FinishListOutputs.
void FinishMachineLists(DupeList& list, const RunEnd& end);

// The last write-out of a run whose list was created, as one step: every
// form's final text (the list's footer only when `end` is the normal end, the
// JSON telling `end`) in its temporary file and synced, then the forms that
// go to standard output, a device or a FIFO written through, and only then
// the renames, the list last, with the signals that end the run held for the
// renames alone. A failure before the renames leaves every file at its
// previous write-out and becomes the run's end (unless it had failed
// already); a signal noted before the renames (and before any form was
// written through whole) becomes it unless the run had failed or been ended
// by one already. Either way the step is made again with the new end, so that
// each form still written tells it; a form that fails again is left out.
// Standard output, which may be the terminal, is written here: the terminal
// is to be given back first.
void FinishListOutputs(DupeList& list, RunEnd& end);

}  // namespace qb
