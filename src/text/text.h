// Bounded byte strings and the text functions every subsystem uses.
//
// A ShortString of capacity N is a std::string of raw code page 437 bytes that
// never holds more than N of them: storing a longer text keeps its first N
// bytes, silently. Equality is plain std::string equality (same length, same
// bytes). The capacity rules live here so the rest of the code need not
// sprinkle length checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

using ShortString = std::string;

inline constexpr std::size_t kMaxShortString = 255;

// The first `capacity` bytes of s.
ShortString Capped(std::string_view s, std::size_t capacity = kMaxShortString);

// The decimal form of n, '-' first when negative. NumberDigits gives it in
// room of its own, for texts put together for every index entry.
class NumberDigits {
 public:
  explicit NumberDigits(std::int64_t n);
  std::string_view View() const { return {digits_, size_}; }

 private:
  char digits_[20];  // INT64_MIN has 19 digits and its sign
  std::size_t size_;
};
ShortString NumberText(std::int64_t n);
ShortString PadLeft(std::string_view s, std::size_t width);
ShortString FileNamePart(std::string_view s);
ShortString BaseNamePart(std::string_view s);
// Host form: appends '/'; a text ending in NUL, ':', '/' or '\' gets nothing.
std::string WithTrailingDelimiter(std::string_view s);
unsigned char UpperChar(unsigned char c);
ShortString UpperString(std::string_view s);
// The case of the ASCII letters alone (host file names, wildcards, the names
// of environment variables); UpperChar also folds the accented letters.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The value of the first entry "name=..." of a NULL-terminated environment
// block (null: an empty block), as getenv finds it; null when there is none.
const char* EnvironmentEntry(const char* const* environment, std::string_view name);
// Looks `name` up in a NULL-terminated environment block (normally `environ`).
ShortString EnvValue(std::string_view name, const char* const* environment);

}  // namespace qb
