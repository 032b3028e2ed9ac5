// The run sequence and the one place where every end of a run is handled.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qb {

struct RunState;

// Runs the whole program on `state` (its host services set) with the command
// line's arguments (without the program name). Writes the report line of a
// failure to `report_out` and returns the exit status.
int RunProgram(RunState& state, const std::vector<std::string>& arguments, std::FILE* report_out);

}  // namespace qb
