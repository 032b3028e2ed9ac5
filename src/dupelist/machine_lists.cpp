#include "dupelist/machine_lists.h"

#include "dupelist/csv_list.h"
#include "dupelist/json_list.h"
#include "platform/run_end.h"
#include "run/run_state.h"
#include "platform/cp437.h"

namespace qb {

namespace {

// A failed write ends the run, and the output keeps the last good document
// rather than a later retry's.
void WriteFile(RunState& state, MachineOutput& output, const OutputProducer& produce) {
  if (!output.Asked() || output.ToStandardOutput() || output.failed) return;
  output.failed = true;
  ReplaceFile(*state.Files, output.file, produce);
  output.failed = false;
}

void WriteFiles(RunState& state, const RunEnd* end) {
  MachineLists& lists = state.Machine;
  // The CSV goes first, so that the JSON, which tells how the run ended, is
  // the last word.
  WriteFile(state, lists.Csv, [&](BlockWriter& out) { WriteCsvList(state, out); });
  WriteFile(state, lists.Json, [&](BlockWriter& out) { WriteJsonList(state, end, out); });
}

}  // namespace

void NoteArea(MachineLists& lists, std::uint32_t number, std::string_view name) {
  if (!lists.Enabled || number == 0) return;
  if (lists.AreaNames.size() < number) lists.AreaNames.resize(number);
  lists.AreaNames[number - 1] = std::string(name);
}

void NoteSkippedArea(MachineLists& lists, std::uint32_t number, std::string path) {
  if (lists.Enabled) lists.Skipped.push_back({number, std::move(path)});
}

void WriteMachineLists(RunState& state) {
  // The footer's write-out is followed by the end's, which tells how it ended.
  if (state.List.Finished) return;
  WriteFiles(state, nullptr);
}

void FinishMachineLists(RunState& state, const RunEnd& end) {
  if (!state.Machine.Enabled || !state.List.Created) return;
  WriteFiles(state, &end);
}

void WriteMachineListsToStandardOutput(RunState& state, const RunEnd& end) {
  MachineLists& lists = state.Machine;
  if (!lists.Enabled || !state.List.Created) return;
  if (lists.Csv.ToStandardOutput()) {
    WriteStandardOutput(*state.Files, [&](BlockWriter& out) { WriteCsvList(state, out); });
  } else if (lists.Json.ToStandardOutput()) {
    WriteStandardOutput(*state.Files, [&](BlockWriter& out) { WriteJsonList(state, &end, out); });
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
