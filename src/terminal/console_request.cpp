/*
 * Looks both variables up in the given block; an unset or empty TERM does not make the run
 * headless.
 */
#include "terminal/console_request.h"

#include <string_view>

#include "text/text.h"

namespace qb {

ConsoleRequest ConsoleRequestOf(const char* const* environment) {
  const char* term = EnvironmentEntry(environment, "TERM");
  const char* no_colour = EnvironmentEntry(environment, "NO_COLOR");
  return ConsoleRequest{.headless = term != nullptr && std::string_view(term) == "dumb",
                        .colour = no_colour == nullptr || *no_colour == '\0'};
}

}  // namespace qb
