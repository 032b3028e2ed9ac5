#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board_load.h"
#include "dupelist/dupe_list.h"
#include "platform/exit_memory.h"
#include "platform/file_ops.h"
#include "platform/freed_memory.h"
#include "platform/program_input.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "run/long_options.h"
#include "run/run.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"
#include "text/program_texts.h"
#include "text/text.h"
#include "text/visible_text.h"

namespace {

int RunMain(int argc, char** argv) {
  qb::KeepFreedMemory();
  const bool standard_output_closed = qb::OpenClosedStandardStreams();
  // The long options are read before anything is drawn or opened for the run:
  // help, version and a bad command line end here.
  qb::CommandLine command_line = qb::TakeLongOptions(qb::ProgramArguments(argc, argv));
  command_line.standard_output_closed = standard_output_closed;
  qb::ReadOptionFiles(qb::SystemFileOps(), command_line, qb::ProgramEnvironment());
  if (qb::EndsBeforeRun(command_line)) return qb::AnswerCommandLine(command_line, stdout, stderr);

  // Before anything is drawn: a thread count that is no number of threads.
  const char* const* environment = qb::ProgramEnvironment();
  if (!qb::ThreadsSettingIsValid(environment))
    std::fprintf(stderr, "%s: QUELLBRAND_THREADS=%s is not a number from 1 to %u; the default is used\n",
                 qb::kProgramName.data(),
                 qb::VisibleText(qb::EnvironmentEntry(environment, "QUELLBRAND_THREADS")).c_str(),
                 qb::kMostLoadThreads);

  // Handlers first, so a signal that arrives while the terminal is in raw mode
  // still gets it restored.
  qb::InstallSignalHandlers();
  qb::ScreenPlatform platform(command_line.options.no_screen ? qb::MakeHeadlessBackend()
                                                             : qb::OpenConsoleBackend(environment));

  qb::RunState state;
  state.Environment = environment;
  qb::ApplyLongOptions(command_line.options, state);
  qb::ApplyOutputPlaces(command_line, state);
  // The list, whose lines can be many, is given back with the rest of the
  // process at its exit, not freed line by line.
  auto list = std::make_unique<qb::DupeList>();

  // With a list on standard output, the report line goes to standard error.
  std::FILE* report_out = qb::ListsToStandardOutput(command_line.options) ? stderr : stdout;
  const int status =
      qb::RunProgram(state, {qb::SystemFileOps(), platform, *list}, command_line.dos_arguments, report_out);
  qb::KeepUntilExit(std::move(list));
  return status;
}

}  // namespace

// What the run does not catch itself (the arguments, the screen, the list's
// first room) is out of memory too: code 203 with its report line, never an
// uncaught exception.
int main(int argc, char** argv) {
  try {
    return RunMain(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::fputs("Runtime error 203 at starting the run.\n", stdout);
  std::fflush(stdout);
  return 203;
}
