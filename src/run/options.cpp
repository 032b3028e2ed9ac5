#include "run/options.h"

#include "board/scan_run.h"
#include "text/text.h"

namespace qb {

namespace {

// A parameter is examined as its first 79 bytes.
constexpr std::size_t kParameterCapacity = 79;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The host hands the parameters already split; joining them lets the
// command-tail rule split them again, so "/S 12" in one argument is two
// parameters. The tail is not cut to 127 bytes here.
std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail.push_back(' ');
    tail += argument;
  }
  return tail;
}

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> parameters;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) <= 0x20) ++i;
    std::size_t start = i;
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) > 0x20) ++i;
    if (i > start) parameters.emplace_back(tail.substr(start, i - start));
  }
  return parameters;
}

std::optional<std::int32_t> ConvertNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::uint32_t bits = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      int digit = HexDigit(text[i]);
      if (digit < 0 || (bits >> 28) != 0) return std::nullopt;
      bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
  } else {
    if (i == text.size()) return std::nullopt;
    // The magnitude may reach 2^31 only for a negative number.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (value > limit) return std::nullopt;
    }
    bits = static_cast<std::uint32_t>(value);
  }
  // The 32 bits are a two's-complement number; the sign is applied after, and
  // wraps like the 32-bit arithmetic it models.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

void ParseOptions(ScanSettings& state, const std::vector<std::string>& parameters) {
  state.SingleArea = 0;
  state.IgnoreExtensions = false;
  for (const std::string& parameter : parameters) {
    const ShortString s = Capped(parameter, kParameterCapacity);
    if (s.empty() || s.front() != '/') continue;
    const std::string_view rest = std::string_view(s).substr(1);
    if (UpperString(rest) == "NOEXT") state.IgnoreExtensions = true;
    if (!rest.empty() && UpperChar(static_cast<unsigned char>(rest.front())) == 'S') {
      // The last /S decides, also when its number is invalid.
      const std::optional<std::int32_t> number = ConvertNumber(rest.substr(1));
      state.SingleArea =
          number ? static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number) & 0xFFFF) : 0;
    }
  }
}

}  // namespace qb
