// A screen backend for tests: it records the console text and the number of
// frames presented, and hands out scripted keys.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "screen/screen_platform.h"

namespace qb::testing {

struct Recording {
  std::string console_text;  // everything written to the console output
  int frames = 0;            // Present calls
  int beeps = 0;
  bool restored = false;
  std::deque<int> keys;  // handed out by ReadKeys, all at once
};

class RecordingBackend final : public qb::ScreenBackend {
 public:
  explicit RecordingBackend(std::shared_ptr<Recording> recording) : recording_(std::move(recording)) {}
  bool Interactive() const override { return interactive_; }
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  void Present(const qb::ScreenImage&) override { ++recording_->frames; }
  void ReadKeys(std::deque<int>& keys) override {
    while (!recording_->keys.empty()) {
      keys.push_back(recording_->keys.front());
      recording_->keys.pop_front();
    }
  }
  void ConsoleText(std::string_view text) override { recording_->console_text.append(text); }
  void Beep() override { ++recording_->beeps; }
  void Restore(const qb::ScreenImage&) override { recording_->restored = true; }

 private:
  std::shared_ptr<Recording> recording_;
  bool interactive_ = true;
};

}  // namespace qb::testing
