/*
 * Copies the arguments after argv[0] into strings, but hands out the environment uncopied.
 */
#include "platform/program_input.h"

#include <unistd.h>

namespace qb {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

const char* const* ProgramEnvironment() {
  return environ;
}

}  // namespace qb
