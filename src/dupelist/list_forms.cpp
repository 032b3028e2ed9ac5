#include "dupelist/list_forms.h"

#include <optional>
#include <span>

#include "dupelist/csv_list.h"
#include "dupelist/dupe_list.h"
#include "dupelist/json_list.h"
#include "dupelist/list_writer.h"
#include "dupelist/machine_lists.h"
#include "platform/hold_point.h"
#include "platform/run_end.h"
#include "platform/signals.h"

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

// One form at the final write-out.
struct FinalForm {
  const OutputFile& file;
  bool& failed;  // where a failure of this form is kept for the run
  bool asked;
  OutputProducer produce;
  bool to_standard_output;
  bool wanted = false;           // to be written in this attempt
  bool written_through = false;  // standard output, a device or FIFO: written once, whole or cut short
  std::optional<PreparedFile> prepared{};
};

bool Orderly(const RunEnd& end) {
  return end.kind != EndKind::Failure && end.kind != EndKind::Signal && end.kind != EndKind::Break;
}

// The end that a signal noted by now gives a run that ended in order.
std::optional<RunEnd> EndBySignal(const RunEnd& end) {
  if (!Orderly(end)) return std::nullopt;
  if (BreakPending()) return RunEnd{EndKind::Break, 255, {}};
  if (const int signal = TerminationPending(); signal != 0) return RunEnd{EndKind::Signal, 128 + signal, {}};
  return std::nullopt;
}

// A failure becomes the end of a run that had not failed; a signal (one that
// cut a FIFO's document short), the end of a run that ended in order. Gives
// whether the end changed.
bool TakeEnd(RunEnd& end, RunEnd&& raised) {
  if (end.kind == EndKind::Failure || (raised.kind != EndKind::Failure && !Orderly(end))) return false;
  end = std::move(raised);
  return true;
}

// Whether the form goes out as it is written, with no file to rename.
bool Through(const FinalForm& form) {
  return form.to_standard_output || form.file.kind != OutputKind::Replaced;
}

enum class Step { Done, Again };

Step FinalStep(const DupeList& list, RunEnd& end, std::span<FinalForm> forms) {
  FinalForm* doing = nullptr;
  bool whole_through = false;
  try {
    for (FinalForm& form : forms) {
      if (!form.wanted || Through(form)) continue;
      doing = &form;
      form.prepared.emplace(*list.Files, form.file, form.produce);
    }
    // A signal that came while the files were made is told by them.
    if (std::optional<RunEnd> by_signal = EndBySignal(end)) {
      end = std::move(*by_signal);
      return Step::Again;
    }
    for (FinalForm& form : forms) {
      if (!form.wanted || !Through(form)) continue;
      doing = &form;
      // What a reader has taken cannot be taken back: the form is not
      // written again, whatever comes.
      form.written_through = true;
      if (form.to_standard_output) {
        WriteStandardOutput(*list.Files, form.produce);
      } else {
        WriteThrough(*list.Files, form.file, form.produce);
      }
      whole_through = true;
    }
    // A test build may hold the run here, with the new files complete
    // beside the old ones.
    for (FinalForm& form : forms)
      if (form.prepared) HoldPoint("replace", form.file.name);
    {
      const SignalEndsHeld held;
      // Once a form has gone out whole, the end it told stands.
      if (!whole_through) {
        if (std::optional<RunEnd> by_signal = EndBySignal(end)) {
          end = std::move(*by_signal);
          return Step::Again;
        }
      }
      for (FinalForm& form : forms) {
        if (!form.prepared) continue;
        doing = &form;
        form.prepared->Rename();
      }
    }
    doing = nullptr;
    for (FinalForm& form : forms)
      if (form.prepared) form.prepared->SyncDirectory();
  } catch (RunEnd& raised) {
    // A new end is told by every form, the one that failed included (it may
    // not fail again), but for one cut short by a signal, which is not
    // written again; a form that fails again is left as its last write-out
    // made it.
    const bool failure = raised.kind == EndKind::Failure;
    if (TakeEnd(end, std::move(raised)) || !failure) return Step::Again;
    if (doing == nullptr) return Step::Done;
    doing->failed = true;
    return Step::Again;
  }
  return Step::Done;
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

void FinishListOutputs(DupeList& list, RunEnd& end) {
  if (!list.Created) return;
  MachineLists& lists = list.Machine;
  // The CSV first and the list last: a list with its footer says that every
  // other form is final too. Standard output takes one form, the CSV when
  // both are asked for there.
  const bool csv_out = lists.Csv.ToStandardOutput();
  const bool json_out = lists.Json.ToStandardOutput() && !csv_out;
  FinalForm forms[] = {
      {lists.Csv.file, lists.Csv.failed, lists.Csv.Asked(), Csv(list), csv_out},
      {lists.Json.file, lists.Json.failed, lists.Json.Asked() && (json_out || !lists.Json.ToStandardOutput()),
       Json(list, &end), json_out},
      {list.File, list.WriteFailed, true, [&list](BlockWriter& out) { WriteListText(list, out); }, false},
  };
  FinalForm& list_form = forms[2];
  // Each new attempt has a new end or one form fewer, so there are few.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const bool finished = end.kind == EndKind::Normal;
    if (list.Finished != finished) {
      list.Finished = finished;
      list.Dirty = true;
    }
    for (FinalForm& form : forms) {
      form.prepared.reset();
      form.wanted = form.asked && !form.failed && !form.written_through;
    }
    // A list on disk that is already what it should be stays; a FIFO waits
    // for this write-out alone.
    if (list_form.file.kind != OutputKind::Pipe && !list.Dirty) list_form.wanted = false;
    const Step step = FinalStep(list, end, forms);
    if (list_form.written_through || (list_form.prepared && step == Step::Done)) list.Dirty = false;
    if (step == Step::Done) break;
  }
  for (FinalForm& form : forms) form.prepared.reset();
}

}  // namespace qb
