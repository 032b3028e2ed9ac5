// What --help and --version print.
#pragma once

#include <string_view>

namespace qb {

std::string_view UsageText();
std::string_view VersionText();

}  // namespace qb
