#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/standard_streams.h"
#include "run/run.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"
#include "screen/signals.h"

int main(int argc, char** argv) {
  qb::OpenClosedStandardStreams();
  // Handlers first, so a signal that arrives while the terminal is in raw mode
  // still gets it restored.
  qb::InstallSignalHandlers();
  qb::ScreenPlatform platform(qb::OpenConsoleBackend());

  qb::RunState state;
  state.Files = &qb::SystemFileOps();
  state.Platform = &platform;
  state.Environment = environ;

  std::vector<std::string> arguments(argv + 1, argv + argc);
  return qb::RunProgram(state, arguments, stdout);
}
