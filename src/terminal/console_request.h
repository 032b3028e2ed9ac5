// What a run's environment asks of the console. It is read from the run's own
// environment block (main's environ, or one a test builds), never from the
// process's, so a test decides it without touching the process.
#pragma once

namespace qb {

struct ConsoleRequest {
  bool headless = false;  // TERM=dumb: a terminal that cannot take the screen
  bool colour = true;     // false when NO_COLOR is set and not empty
};

// Reads TERM and NO_COLOR from a NULL-terminated environment block; null is
// an empty block.
ConsoleRequest ConsoleRequestOf(const char* const* environment);

}  // namespace qb
