// The run sequence and the one place where every end of a run is handled.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qb {

class FileOps;
class ScreenPlatform;
struct DupeList;
struct RunState;

// What a run is handed besides its settings: the file operations, the screen,
// and the list it fills (the caller's, so that a test can read it afterwards).
struct RunHost {
  FileOps& Files;
  ScreenPlatform& Platform;
  DupeList& List;
};

// Runs the whole program with `state`'s settings and the command line's
// arguments (without the program name). Writes the report line of a failure
// and the --summary to `report_out`, the hints at unmapped drives to
// `hint_out`, and returns the exit status.
int RunProgram(RunState& state, const RunHost& host, const std::vector<std::string>& arguments,
               std::FILE* report_out, std::FILE* hint_out = stderr);

}  // namespace qb
