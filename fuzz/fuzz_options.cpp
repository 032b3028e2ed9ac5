// The command-line rules on arbitrary bytes: the command-tail split, the /S
// number conversion and the two switches, each against a plain reference.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "run/options.h"
#include "run/run_state.h"
#include "text/text.h"

namespace qb::fuzz {
namespace {

std::vector<std::string> ReferenceSplit(std::string_view tail) {
  std::vector<std::string> parameters;
  std::string current;
  for (char c : tail) {
    if (static_cast<unsigned char>(c) > 0x20) {
      current.push_back(c);
    } else if (!current.empty()) {
      parameters.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) parameters.push_back(current);
  return parameters;
}

// Sign, then '$' and at most eight significant hexadecimal digits read as 32
// two's-complement bits, or decimal digits within the signed 32-bit range.
std::optional<std::int32_t> ReferenceNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  std::string digits(text.substr(i));
  if (digits.empty()) return std::nullopt;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > (hex ? 8u : 10u)) return std::nullopt;
  const std::uint64_t value = std::stoull(digits, nullptr, hex ? 16 : 10);
  if (hex) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

void CheckOptions(std::string_view tail) {
  const std::vector<std::string> parameters = SplitCommandTail(tail);
  for (const std::string& parameter : parameters) {
    FUZZ_CHECK(!parameter.empty(), "empty parameter");
    for (char c : parameter) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20, "separator byte in a parameter");
  }
  FUZZ_CHECK(parameters == ReferenceSplit(tail), "split differs from the reference");
  // Joining and splitting again is the identity on split parameters.
  FUZZ_CHECK(SplitCommandTail(JoinArguments(parameters)) == parameters, "join and split again differ");

  std::uint16_t single_area = 0;
  bool ignore_extensions = false;
  for (const std::string& parameter : parameters) {
    const std::string s = parameter.substr(0, 79);
    if (s[0] != '/') continue;
    const std::string rest = s.substr(1);
    if (UpperString(rest) == "NOEXT") ignore_extensions = true;
    if (!rest.empty() && (rest[0] == 'S' || rest[0] == 's')) {
      const std::optional<std::int32_t> number = ReferenceNumber(std::string_view(rest).substr(1));
      single_area = number ? static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number)) : 0;
    }
  }
  RunState state;
  state.SingleArea = 1234;  // ParseOptions starts from its own defaults
  state.IgnoreExtensions = true;
  ParseOptions(state, parameters);
  FUZZ_CHECK(state.SingleArea == single_area,
             std::to_string(state.SingleArea) + " against " + std::to_string(single_area));
  FUZZ_CHECK(state.IgnoreExtensions == ignore_extensions, "IgnoreExtensions");
}

void CheckNumber(std::string_view text) {
  const std::optional<std::int32_t> got = ConvertNumber(text);
  const std::optional<std::int32_t> want = ReferenceNumber(text);
  FUZZ_CHECK(got == want, "ConvertNumber(\"" + std::string(text) + "\") gives " +
                              (got ? std::to_string(*got) : "failure") + ", the reference " +
                              (want ? std::to_string(*want) : "failure"));
}

}  // namespace
}  // namespace qb::fuzz

// The first byte chooses: even, the rest is a command tail; odd, a /S number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return -1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    qb::fuzz::CheckOptions(rest);
  } else {
    qb::fuzz::CheckNumber(rest);
  }
  return 0;
}
