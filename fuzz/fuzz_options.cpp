// The command-line rules on arbitrary bytes: the command-tail split, the /S
// number conversion, the two switches and the long options taken out before
// them, each against a plain reference.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "options_summary.h"
#include "run/long_options.h"
#include "run/options.h"
#include "run/run_state.h"
#include "text/text.h"

namespace qb::fuzz {
namespace {

// Any byte up to 0x20 separates, and a run of them yields no empty parameter. The cast matters:
// with a signed char, bytes from 0x80 up would be negative and count as separators.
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
  // The last parameter has no separator behind it, so it is added here.
  if (!current.empty()) parameters.push_back(current);
  return parameters;
}

// Sign, then '$' and at most eight significant hexadecimal digits read as 32
// two's-complement bits, or decimal digits within the signed 32-bit range.
std::optional<std::int32_t> ReferenceNumber(std::string_view text) {
  // Only leading blanks are skipped; a trailing blank stays among the digits and makes the
  // conversion fail.
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  // The index moves past the sign inside the comparison, so '+' is skipped too and leaves negative
  // false.
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  std::string digits(text.substr(i));
  if (digits.empty()) return std::nullopt;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
  // Leading zeros go, but one digit stays: "007" becomes "7" and "000" becomes "0". The minimum
  // covers the all-zero case, where the search finds nothing.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  // The length is limited before stoull runs, so it cannot throw for a value out of range; ten
  // decimal digits fit easily in 64 bits.
  if (digits.size() > (hex ? 8u : 10u)) return std::nullopt;
  const std::uint64_t value = std::stoull(digits, nullptr, hex ? 16 : 10);
  if (hex) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Negation works on the unsigned bits and wraps: "$FFFFFFFF" and "-$1" both give -1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative side reaches one further, so "-2147483648" passes and "2147483648" fails. The
  // value is widened before it is negated because 2147483648 does not fit in 32 signed bits.
  if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

// Checks the split first, then works out the two switches independently from the same parameters
// and compares them with what ParseOptions sets.
void CheckOptions(std::string_view tail) {
  const std::vector<std::string> parameters = SplitCommandTail(tail);
  for (const std::string& parameter : parameters) {
    FUZZ_CHECK(!parameter.empty(), "empty parameter");
    for (char c : parameter)
      FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20, "separator byte in a parameter");
  }
  FUZZ_CHECK(parameters == ReferenceSplit(tail), "split differs from the reference");
  // Joining and splitting again is the identity on split parameters.
  FUZZ_CHECK(SplitCommandTail(JoinArguments(parameters)) == parameters, "join and split again differ");

  std::uint16_t single_area = 0;
  bool ignore_extensions = false;
  for (const std::string& parameter : parameters) {
    // Only the first 79 bytes of a parameter count. Reading s[0] needs a non-empty parameter,
    // which the loop above has checked.
    const std::string s = parameter.substr(0, 79);
    if (s[0] != '/') continue;
    const std::string rest = s.substr(1);
    if (UpperString(rest) == "NOEXT") ignore_extensions = true;
    // Whatever follows the S is taken as the number, and the last such switch wins. A failed
    // conversion resets the area to 0, so "/S5 /Sx" ends with 0, not 5.
    if (!rest.empty() && (rest[0] == 'S' || rest[0] == 's')) {
      const std::optional<std::int32_t> number = ReferenceNumber(std::string_view(rest).substr(1));
      // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
      single_area = number ? static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number)) : 0;
    }
  }
  ScanSettings state;
  state.SingleArea = 1234;  // ParseOptions starts from its own defaults
  state.IgnoreExtensions = true;
  ParseOptions(state, parameters);
  FUZZ_CHECK(state.SingleArea == single_area,
             std::to_string(state.SingleArea) + " against " + std::to_string(single_area));
  FUZZ_CHECK(state.IgnoreExtensions == ignore_extensions, "IgnoreExtensions");
}

// Compares the optionals themselves, so both sides must agree on which texts fail as well as on
// the values.
void CheckNumber(std::string_view text) {
  const std::optional<std::int32_t> got = ConvertNumber(text);
  const std::optional<std::int32_t> want = ReferenceNumber(text);
  FUZZ_CHECK(got == want, "ConvertNumber(\"" + std::string(text) + "\") gives " +
                              (got ? std::to_string(*got) : "failure") + ", the reference " +
                              (want ? std::to_string(*want) : "failure"));
}

// The long options as a plain walk over the arguments: which are ours, which
// take the next one as their value, what they set and the first error.
struct ReferenceCommandLine {
  std::string options;  // as OptionsSummary() gives them
  std::vector<std::string> dos;
  std::string error;
};

struct ReferenceOption {
  const char* name;
  bool takes_value;
};
// The order matters: the message for an ambiguous name lists its candidates in table order, so
// "--s" names skip-area, summary and since.
constexpr ReferenceOption kReferenceOptions[] = {
    {"help", false},        {"version", false},   {"list", true},         {"json", true},
    {"csv", true},          {"no-screen", false}, {"ignore-case", false}, {"exclude", true},
    {"exclude-from", true}, {"skip-area", true},  {"drive", true},        {"dosbox-conf", true},
    {"summary", false},     {"since", true},
};

std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

using qb::testing::OptionsSummary;

// Walks the arguments once from left to right and stops at the first error or at a request for
// help or the version, so nothing behind that point is looked at. Each return goes through done(),
// which summarises the options gathered so far.
ReferenceCommandLine ReferenceLongOptions(const std::vector<std::string>& arguments) {
  ReferenceCommandLine result;
  LongOptions o;
  const auto done = [&] {
    result.options = OptionsSummary(o);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Everything behind "--" goes to the DOS arguments unread, even if it looks like a long
    // option. The break still leads to the checks on combinations after the loop.
    if (a == "--") {
      result.dos.insert(result.dos.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        arguments.end());
      break;
    }
    if (a == "-h" || a == "/?") {
      o.help = true;
      return done();
    }
    if (a == "-V") {
      o.version = true;
      return done();
    }
    // Arguments without a leading "--" pass through in their order, including "-" and the slash
    // switches other than "/?".
    if (a.rfind("--", 0) != 0) {
      result.dos.push_back(a);
      continue;
    }
    const std::size_t equals = a.find('=');
    // The name ends at the first '=', so "--list=a=b" gives the name "list" and the value "a=b".
    const std::string given = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::vector<const ReferenceOption*> found;
    for (const ReferenceOption& option : kReferenceOptions) {
      const std::string name = option.name;
      // An exact name beats prefixes: "--exclude" is accepted although exclude-from begins with it
      // too, while "--excl" is ambiguous. An empty name, as in "--=x", is a prefix of every entry
      // and therefore ambiguous.
      if (name == given) {
        found = {&option};
        break;
      }
      if (name.compare(0, given.size(), given) == 0) found.push_back(&option);
    }
    if (found.empty()) {
      result.error = "unknown option " + Quote(a);
      return done();
    }
    if (found.size() > 1) {
      result.error = "option " + Quote("--" + given) + " is ambiguous; possibilities:";
      for (const ReferenceOption* option : found)
        result.error += " " + Quote(std::string("--") + option->name);
      return done();
    }
    // From here on the full name is used, so the messages show it even when an abbreviation was
    // typed.
    const std::string name = found.front()->name;
    std::string value;
    if (!found.front()->takes_value) {
      if (equals != std::string::npos) {
        result.error = "option " + Quote("--" + name) + " doesn't allow an argument";
        return done();
      }
    } else if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like: "--list --csv" sets the list to
      // "--csv". Advancing i keeps it from being read again as an option.
      value = arguments[++i];
    } else {
      result.error = "option " + Quote("--" + name) + " requires an argument";
      return done();
    }
    if (name == "help") {
      o.help = true;
      return done();
    }
    if (name == "version") {
      o.version = true;
      return done();
    }
    if (name == "no-screen") o.no_screen = true;
    if (name == "ignore-case") o.ignore_case = true;
    if (name == "list") {
      if (value == "-") {
        result.error =
            "--list: the list cannot go to standard output; use --list=/dev/stdout into a pipe, or --json=- "
            "or "
            "--csv=-";
        return done();
      }
      o.list = value;
    }
    if (name == "json") o.json = value;
    if (name == "csv") o.csv = value;
    if ((name == "exclude" || name == "exclude-from") && value.empty()) {
      result.error = name == "exclude" ? "--exclude: empty pattern" : "--exclude-from: empty file name";
      return done();
    }
    // Patterns and pattern files add up when repeated, whereas a repeated --list, --json or --csv
    // replaces the earlier value.
    if (name == "exclude") o.excludes.push_back(value);
    if (name == "exclude-from") o.exclude_files.push_back(value);
    if (name == "drive") {
      // At least three characters are needed, so "C=" without a directory is refused; the NUL
      // stands for a malformed value and fails the letter test.
      const char letter = value.size() >= 3 && value[1] == '=' ? value[0] : '\0';
      if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
        result.error = "--drive: expected X=DIR with X a drive letter, got " + Quote(value);
        return done();
      }
      *o.drives.Slot(letter) = value.substr(2);
    }
    if ((name == "dosbox-conf" || name == "since") && value.empty()) {
      result.error = "--" + name + ": empty file name";
      return done();
    }
    if (name == "dosbox-conf") o.dosbox_conf = value;
    if (name == "summary") o.summary = true;
    if (name == "since") o.since = value;
    if (name == "skip-area") {
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = value.find(',', start);
        // Empty items are errors, so "3,,5" and "3," both fail.
        const std::string item =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Ten digits at most keep stoull in range. Leading zeros count towards the ten, so an
        // eleven-character "00000000001" is refused.
        const bool digits =
            !item.empty() && item.size() <= 10 && item.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long long number = digits ? std::stoull(item) : 0;
        // Zero also marks an item that is not a number. The highest area accepted is 4294967295.
        if (number == 0 || number > 0xFFFFFFFFull) {
          result.error = "--skip-area: invalid area number " + Quote(item);
          return done();
        }
        o.skip_areas.push_back(static_cast<std::uint32_t>(number));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  // These combinations can be judged only after the whole walk, as the options may come in either
  // order. An early return for help or the version skips them.
  if (o.json == "-" && o.csv == "-")
    result.error = "--json and --csv cannot both go to standard output";
  else if (o.since && !o.summary && !o.json)
    result.error = "--since needs --summary or --json to show what changed";
  return done();
}

// The arguments are the input's bytes split at NUL, so they may hold blanks,
// '=' and anything else.
void CheckLongOptions(std::string_view bytes) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (true) {
    const std::size_t nul = bytes.find('\0', start);
    // Empty arguments are kept: no bytes at all give one empty argument, and a NUL at the end
    // gives an empty last one.
    arguments.emplace_back(
        bytes.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  const CommandLine got = TakeLongOptions(arguments);
  const ReferenceCommandLine want = ReferenceLongOptions(arguments);
  std::string shown;
  for (const std::string& argument : arguments) shown += "[" + Escaped(argument) + "]";
  FUZZ_CHECK(got.error == want.error,
             shown + ": error \"" + got.error + "\", the reference \"" + want.error + "\"");
  // After an error only the message has to agree; the options and DOS arguments gathered before it
  // are not compared.
  if (!want.error.empty()) return;
  FUZZ_CHECK(
      OptionsSummary(got.options) == want.options,
      shown + ": options" + Escaped(OptionsSummary(got.options)) + ", the reference" + Escaped(want.options));
  FUZZ_CHECK(got.dos_arguments == want.dos, shown + ": DOS arguments differ from the reference");
}

}  // namespace
}  // namespace qb::fuzz

// The first byte chooses: bit 1 set, the rest is a command line of
// NUL-separated arguments for the long options; else even, a command tail;
// odd, a /S number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The size check also protects the read of data[0]. Returning -1 tells libFuzzer not to add the
  // input to the corpus.
  if (size == 0 || size > 512) return -1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // Bit 1 is tested first, so first bytes 2 and 3 both choose the long options, 0 the command tail
  // and 1 the number.
  if ((data[0] & 2) != 0) {
    qb::fuzz::CheckLongOptions(rest);
  } else if ((data[0] & 1) == 0) {
    qb::fuzz::CheckOptions(rest);
  } else {
    qb::fuzz::CheckNumber(rest);
  }
  return 0;
}
