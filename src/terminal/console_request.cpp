#include "terminal/console_request.h"

#include <string_view>

namespace qb {

namespace {

// The value of `name` as getenv finds it: the first entry "name=...", or null.
const char* ValueOf(const char* const* environment, std::string_view name) {
  if (environment == nullptr) return nullptr;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return *entry + name.size() + 1;
  }
  return nullptr;
}

}  // namespace

ConsoleRequest ConsoleRequestOf(const char* const* environment) {
  const char* term = ValueOf(environment, "TERM");
  const char* no_colour = ValueOf(environment, "NO_COLOR");
  return ConsoleRequest{.headless = term != nullptr && std::string_view(term) == "dumb",
                        .colour = no_colour == nullptr || *no_colour == '\0'};
}

}  // namespace qb
