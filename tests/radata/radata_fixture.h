// A run state on a temporary directory that is also the current directory,
// with its console text recorded and an environment of the test's choosing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "faulty_file_ops.h"
#include "file_helpers.h"
#include "platform/run_end.h"
#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "recording_backend.h"
#include "screen/screen_platform.h"

namespace qb::testing {

class RaDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_directory_ = here;
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    state.Files = &files;
    state.ConsoleWrite = [this](std::string_view text) { platform.ConsoleWrite(text); };
    SetEnvironment({});
  }
  void TearDown() override { EXPECT_EQ(chdir(old_directory_.c_str()), 0); }

  void SetEnvironment(std::vector<std::string> entries) {
    environment_ = std::move(entries);
    pointers_.clear();
    for (const std::string& entry : environment_) pointers_.push_back(entry.c_str());
    pointers_.push_back(nullptr);
    state.Environment = pointers_.data();
  }

  // Opens `name` in the test's directory through `files`.
  RecordFile Open(const std::string& name, std::size_t record_size) {
    std::optional<RecordFile> file = OpenRecords(files, name, record_size);
    if (!file) ADD_FAILURE() << "cannot open " << name;
    return std::move(*file);
  }

  // Runs `body`, which must end the run, and gives the end it raised.
  template <typename Body>
  RunEnd EndOf(Body body) {
    try {
      body();
    } catch (RunEnd& end) {
      return end;
    }
    ADD_FAILURE() << "the run did not end";
    return {};
  }

  board::TempDir dir;
  FaultyFileOps files;
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  ScreenPlatform platform{std::make_unique<RecordingBackend>(recording)};
  RaFiles state;

 private:
  std::string old_directory_;
  std::vector<std::string> environment_;
  std::vector<const char*> pointers_;
};

}  // namespace qb::testing
