// The command line's arguments and the environment, as the board's bytes.
#pragma once

#include <string>
#include <vector>

namespace qb {

// The arguments after the program's name. On Linux they are argv's bytes; on
// Windows the command line's UTF-16 in code page 437 (the C runtime's argv is
// in the ANSI code page, which would give a path from the command line other
// bytes than the same path in CONFIG.RA), split by the C runtime's rules.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The environment as "NAME=value" entries, ended by a null pointer; on
// Windows converted to code page 437 as the arguments are. Lives as long as
// the program.
const char* const* ProgramEnvironment();

}  // namespace qb
