#include "dupelist/list_forms.h"

#include "dupelist/csv_list.h"
#include "dupelist/dupe_list.h"
#include "dupelist/json_list.h"
#include "dupelist/list_writer.h"
#include "dupelist/machine_lists.h"

namespace qb {

namespace {

// A failed write ends the run, and the output keeps the last good document
// rather than a later retry's.
void WriteFile(DupeList& list, MachineOutput& output, const OutputProducer& produce, bool last) {
  if (!output.Asked() || output.ToStandardOutput() || output.failed) return;
  output.failed = true;
  WriteOutputFile(*list.Files, output.file, produce, last);
  output.failed = false;
}

OutputProducer Csv(const DupeList& list) {
  return [&list](BlockWriter& out) { WriteCsvList(list.Lines, list.Machine.AreaNames, list.Team, out); };
}

OutputProducer Json(const DupeList& list, const RunEnd* end) {
  return [&list, end](BlockWriter& out) {
    WriteJsonList(list.Machine, list.Lines, list.DupCount, end, list.Team, out);
  };
}

void WriteFiles(DupeList& list, const RunEnd* end) {
  MachineLists& lists = list.Machine;
  // The CSV goes first, so that the JSON, which tells how the run ended, is
  // the last word.
  // A FIFO takes the end's document alone.
  const bool last = end != nullptr;
  WriteFile(list, lists.Csv, Csv(list), last);
  WriteFile(list, lists.Json, Json(list, end), last);
}

}  // namespace

void WriteMachineLists(DupeList& list) {
  // The footer's write-out is followed by the end's, which tells how it ended.
  if (list.Finished) return;
  WriteFiles(list, nullptr);
}

void FinishMachineLists(DupeList& list, const RunEnd& end) {
  if (!list.Machine.Enabled() || !list.Created) return;
  WriteFiles(list, &end);
}

void WriteMachineListsToStandardOutput(DupeList& list, const RunEnd& end) {
  MachineLists& lists = list.Machine;
  if (!lists.Enabled() || !list.Created) return;
  if (lists.Csv.ToStandardOutput()) {
    WriteStandardOutput(*list.Files, Csv(list));
  } else if (lists.Json.ToStandardOutput()) {
    WriteStandardOutput(*list.Files, Json(list, &end));
  }
}

}  // namespace qb
