// Name patterns of the exclusion options: '*' stands for any run of bytes, '?'
// for any one byte, every other byte for itself without regard to ASCII letter
// case. A pattern matches a whole name, never a part of it.
#pragma once

#include <string>
#include <string_view>

namespace qb {

bool MatchesPattern(std::string_view pattern, std::string_view name);

// `text` with the ASCII letters a to z made upper case; every other byte,
// those from 0x80 up included, stays as it is.
std::string UpperAscii(std::string_view text);

}  // namespace qb
