// STUB: replaced by the text helpers.
#include "text/text.h"

namespace qb {
ShortString Capped(std::string_view s, std::size_t capacity) { return std::string(s.substr(0, capacity)); }
ShortString Join(std::string_view a, std::string_view b) { return Capped(std::string(a) + std::string(b)); }
ShortString NumberText(std::int32_t n) { return std::to_string(n); }
ShortString PadRight(std::string_view s, std::size_t width) { std::string r(s); if (r.size() < width) r.append(width - r.size(), ' '); return r; }
ShortString PadLeft(std::string_view s, std::size_t width) { std::string r(s); if (r.size() < width) r.insert(0, width - r.size(), ' '); return r; }
ShortString TrimLeading(std::string_view s) { return std::string(s); }
ShortString TrimBoth(std::string_view s) { return std::string(s); }
ShortString FileNamePart(std::string_view s) { return std::string(s); }
ShortString BaseNamePart(std::string_view s) { return std::string(s); }
std::string WithTrailingDelimiter(std::string_view s) { return std::string(s); }
unsigned char UpperChar(unsigned char c) { return c; }
ShortString UpperString(std::string_view s) { return std::string(s); }
ShortString EnvValue(std::string_view, const char* const*) { return {}; }
}  // namespace qb
