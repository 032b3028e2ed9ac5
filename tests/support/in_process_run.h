// In-process runs of the walk on boards written to a temporary directory, with
// the screen recorded and the list kept in the run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/scan_run.h"
#include "dupelist/dupe_list.h"
#include "faulty_file_ops.h"
#include "file_helpers.h"
#include "list_lines.h"
#include "platform/file_ops.h"
#include "platform/run_end.h"
#include "process.h"
#include "radata/ra_files.h"
#include "recording_backend.h"
#include "screen/screen_platform.h"

namespace qb::testing {

// One run's state, up to the walk: paths loaded and the list header written.
struct InProcessRun {
  // `backend` replaces the recording one (whose record then stays empty);
  // `environment` is added to RA's entry.
  explicit InProcessRun(const std::string& board_directory, std::unique_ptr<ScreenBackend> backend = nullptr,
                        std::vector<std::string> environment = {})
      : platform(backend ? std::move(backend) : std::make_unique<RecordingBackend>(recording)) {
    environment.insert(environment.begin(), "RA=" + board_directory);
    environment_ = WithTestThreads(std::move(environment));
    for (const std::string& entry : environment_) pointers_.push_back(entry.c_str());
    pointers_.push_back(nullptr);
    board.Files = &files;
    board.Environment = pointers_.data();
    board.ConsoleWrite = [this](std::string_view text) { platform.ConsoleWrite(text); };
    list.Files = &files;
    list.File.directory = list_dir.Path();
  }

  // Runs `walk` after the run sequence's first stages; gives the end it raised,
  // or a Normal end when it returned.
  template <typename Walk>
  RunEnd RunWalk(Walk walk) {
    try {
      LoadRaPaths(board);
      WriteListHeader(list);
      walk(state);
    } catch (RunEnd& end) {
      return end;
    }
    return {};
  }

  // The text of the list's data lines.
  std::vector<std::string> DataLines() const {
    LineText text;
    std::vector<std::string> lines;
    for (const ListLine& line : list.Lines) lines.emplace_back(text.Of(line));
    return lines;
  }

  std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= VirtualScreen::kColumns; ++column)
      text += static_cast<char>(platform.Screen().At(row, column).character);
    return text;
  }

  board::TempDir list_dir;
  FaultyFileOps files;
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  ScreenPlatform platform;
  ScanSettings settings;
  RaFiles board;
  DupeList list;
  ScanRun state{settings, board, list, platform};

 private:
  std::vector<std::string> environment_;
  std::vector<const char*> pointers_;
};

}  // namespace qb::testing
