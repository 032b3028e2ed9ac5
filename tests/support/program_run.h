// The whole program run in process on a board: RunProgram with a recording
// screen backend, the list written to a directory of the run's own and the
// report line caught.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "captured_stream.h"
#include "dupelist/dupe_list.h"
#include "file_helpers.h"
#include "platform/file_ops.h"
#include "recording_backend.h"
#include "run/run.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"

namespace qb::testing {

struct ProgramRun {
  explicit ProgramRun(const std::string& board_dir, std::deque<int> keys = {})
      : environment_("RA=" + board_dir), platform(std::make_unique<RecordingBackend>(recording)) {
    recording->keys = std::move(keys);
    state.Environment = pointers_;
    state.ListFile.directory = list_dir.Path();
    report.reserve(1 << 16);
  }

  // Runs the program once; gives its exit status.
  int Run() {
    const int status = RunProgram(state, {SystemFileOps(), platform, list}, {}, report_out_.Stream());
    report_out_.ReadInto(report);
    return status;
  }
  std::string List() const { return board::ReadFile(list_dir / "VESTORN.LST"); }

 private:
  std::string environment_;
  const char* pointers_[2] = {environment_.c_str(), nullptr};
  CapturedStream report_out_;

 public:
  board::TempDir list_dir;
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  ScreenPlatform platform;
  RunState state;
  DupeList list;
  std::string report;  // what the run wrote to standard output
};

}  // namespace qb::testing
