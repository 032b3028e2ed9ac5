#include "text/text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qb {

namespace {

// Upper case of 0x80..0xA5. The host has no country case mapping, so these
// defaults are the table for the whole run.
constexpr std::array<unsigned char, 38> kUpperTable = {
    0x80, 0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49,
    0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99,
    0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};

bool IsFileNameDelimiter(char c) {
  return c == '\0' || c == ':' || c == '\\';
}

// The functions take 255-byte texts: a longer argument is cut on the way in.
std::string_view Taken(std::string_view s) {
  return s.substr(0, kMaxShortString);
}

}  // namespace

ShortString Capped(std::string_view s, std::size_t capacity) {
  return ShortString(s.substr(0, std::min(capacity, kMaxShortString)));
}

NumberDigits::NumberDigits(std::int64_t n) {
  size_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr - digits_);
}

ShortString NumberText(std::int64_t n) {
  return ShortString(NumberDigits(n).View());
}

ShortString PadLeft(std::string_view s, std::size_t width) {
  ShortString padded(Taken(s));
  if (padded.size() < width) padded.insert(0, width - padded.size(), ' ');
  return Capped(padded);
}

ShortString FileNamePart(std::string_view s) {
  s = Taken(s);
  std::size_t start = s.size();
  while (start > 0 && !IsFileNameDelimiter(s[start - 1])) --start;
  return Capped(s.substr(start), 64);
}

ShortString BaseNamePart(std::string_view s) {
  ShortString name = FileNamePart(s);
  std::size_t dot = name.find('.');
  if (dot != ShortString::npos) name.resize(dot);
  return name;
}

// Host paths are never cut, so unlike the 255-byte texts this one grows freely.
std::string WithTrailingDelimiter(std::string_view s) {
  std::string path(s);
  if (path.empty()) return path;
  char last = path.back();
  if (last == '\0' || last == ':' || last == '/' || last == '\\') return path;
  path.push_back('/');
  return path;
}

unsigned char UpperChar(unsigned char c) {
  if (c < 0x80) return static_cast<unsigned char>(UpperAscii(static_cast<char>(c)));
  if (c <= 0xA5) return kUpperTable[c - 0x80];
  return c;
}

ShortString UpperString(std::string_view s) {
  ShortString upper(Taken(s));
  for (char& c : upper) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return upper;
}

const char* EnvironmentEntry(const char* const* environment, std::string_view name) {
  if (environment == nullptr) return nullptr;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return *entry + name.size() + 1;
  }
  return nullptr;
}

ShortString EnvValue(std::string_view name, const char* const* environment) {
  while (!name.empty() && name.back() == '=') name.remove_suffix(1);
  std::string key(name.substr(0, 31));
  // Only a to z fold: the names in the block are taken as stored in upper case.
  for (char& c : key) c = UpperAscii(c);
  const char* value = EnvironmentEntry(environment, key);
  return value != nullptr ? Capped(value) : ShortString();
}

}  // namespace qb
