#include "dupelist/machine_lists.h"

#include "dupelist/csv_list.h"
#include "dupelist/dupe_list.h"
#include "dupelist/json_list.h"
#include "text/cp437.h"
#include "platform/run_end.h"

namespace qb {

namespace {

// A failed write ends the run, and the output keeps the last good document
// rather than a later retry's.
void WriteFile(DupeList& list, MachineOutput& output, const OutputProducer& produce) {
  if (!output.Asked() || output.ToStandardOutput() || output.failed) return;
  output.failed = true;
  ReplaceOutputFile(*list.Files, output.file, produce);
  output.failed = false;
}

void WriteFiles(DupeList& list, const RunEnd* end) {
  MachineLists& lists = list.Machine;
  // The CSV goes first, so that the JSON, which tells how the run ended, is
  // the last word.
  WriteFile(list, lists.Csv, [&](BlockWriter& out) { WriteCsvList(list, out); });
  WriteFile(list, lists.Json, [&](BlockWriter& out) { WriteJsonList(list, end, out); });
}

}  // namespace

void NoteArea(MachineLists& lists, std::uint32_t number, std::string_view name) {
  if (!lists.Enabled() || number == 0) return;
  if (lists.AreaNames.size() < number) lists.AreaNames.resize(number);
  lists.AreaNames[number - 1] = std::string(name);
}

void NoteSkippedArea(MachineLists& lists, std::uint32_t number, std::string path) {
  if (lists.Enabled()) lists.Skipped.push_back({number, std::move(path)});
}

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
    WriteStandardOutput(*list.Files, [&](BlockWriter& out) { WriteCsvList(list, out); });
  } else if (lists.Json.ToStandardOutput()) {
    WriteStandardOutput(*list.Files, [&](BlockWriter& out) { WriteJsonList(list, &end, out); });
  }
}

std::string Utf8FromCp437(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
      utf8.push_back(c);
    } else {
      utf8.append(Cp437Utf8(static_cast<std::uint8_t>(c)));
    }
  }
  return utf8;
}

}  // namespace qb
