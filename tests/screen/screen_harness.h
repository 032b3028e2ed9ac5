// A screen platform with a recording backend with scripted keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/run_end.h"
#include "recording_backend.h"
#include "screen/screen_platform.h"
#include "screen/virtual_screen.h"

namespace qb::testing {

// Joins a real platform to a backend whose input and output a test controls. The recording is
// shared, because ownership of the backend moves into the platform: through it a test can still
// queue keys before a call and read console text, frames and beeps afterwards.
struct ScreenHarness {
  explicit ScreenHarness(bool interactive = true) {
    auto backend = std::make_unique<RecordingBackend>(recording);
    backend->SetInteractive(interactive);
    platform = std::make_unique<ScreenPlatform>(std::move(backend));
  }
  VirtualScreen& Screen() { return platform->Screen(); }

  // Default initialisers run before the constructor body, so the recording exists when the backend
  // is built on it.
  std::shared_ptr<Recording> recording = std::make_shared<Recording>();
  std::unique_ptr<ScreenPlatform> platform;
};

// The end that `action` raised, if any.
template <class Action>
std::optional<RunEnd> EndOf(Action&& action) {
  // Just RunEnd is caught; another exception passes through and fails the test.
  try {
    std::forward<Action>(action)();
  } catch (RunEnd& end) {
    return end;
  }
  return std::nullopt;
}

// Row and column count from 1. There is no wrapping, so column + length - 1 must stay within the
// row.
inline std::string Text(const VirtualScreen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen.At(row, column + i).character);
  return text;
}

}  // namespace qb::testing
