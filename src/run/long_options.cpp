#include "run/long_options.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "dupelist/earlier_names.h"
#include "dupelist/list_writer.h"
#include "dupelist/output_place.h"
#include "platform/bounded_read.h"
#include "platform/descriptor_name.h"
#include "platform/file_ops.h"
#include "platform/native_path.h"
#include "platform/option_parser.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "run/dosbox_conf.h"
#include "run/earlier_list.h"
#include "run/run_state.h"
#include "run/usage.h"
#include "text/name_patterns.h"
#include "text/program_texts.h"
#include "text/text.h"
#include "text/visible_text.h"

namespace qb {

namespace {

// The code of running out of memory, as the DOS runtime numbered heap overflow.
constexpr int kOutOfMemory = 203;
// The report line when there was no memory left to name the file either.
constexpr std::string_view kOutOfMemoryReport = "Runtime error 203 at reading the command line.";

// The long-only codes start at 256, above any character, so they cannot be mistaken for 'h', 'V',
// the code 1, or the '?' and ':' that getopt_long returns for errors.
enum OptionCode : int {
  kHelp = 'h',
  kVersion = 'V',
  kNonOption = 1,  // getopt_long's code for an argument in order ("-" optstring)
  kList = 256,
  kJson,
  kCsv,
  kNoScreen,
  kIgnoreCase,
  kExclude,
  kExcludeFrom,
  kSkipArea,
  kDrive,
  kDosboxConf,
  kSummary,
  kSince,
};

// The entry with a null name ends the table, for getopt_long as well as for the loops in
// Candidates and TakesValue.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"list", required_argument, nullptr, kList},
    {"json", required_argument, nullptr, kJson},
    {"csv", required_argument, nullptr, kCsv},
    {"no-screen", no_argument, nullptr, kNoScreen},
    {"ignore-case", no_argument, nullptr, kIgnoreCase},
    {"exclude", required_argument, nullptr, kExclude},
    {"exclude-from", required_argument, nullptr, kExcludeFrom},
    {"skip-area", required_argument, nullptr, kSkipArea},
    {"drive", required_argument, nullptr, kDrive},
    {"dosbox-conf", required_argument, nullptr, kDosboxConf},
    {"summary", no_argument, nullptr, kSummary},
    {"since", required_argument, nullptr, kSince},
    {nullptr, 0, nullptr, 0},
};

// The list is written out again and again as the run goes on, so it has no
// "-"; a pipe takes it once, at the end.
constexpr std::string_view kListToStandardOutput =
    kDosPathsAreNative ? "--list: the list cannot go to standard output; use --json=- or --csv=-"
                       : "--list: the list cannot go to standard output; use --list=/dev/stdout into a pipe, "
                         "or --json=- or --csv=-";

// Put together piece by piece: g++ 12 warns falsely (-Wrestrict) of a short
// literal + a temporary string when optimising.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::string LongName(std::string_view name) {
  std::string option = "--";
  option += name;
  return option;
}

// The short options count only when they stand alone: "-hV" is not one of them and so goes on as a
// DOS argument. A bare "--" does pass, and ends the options.
bool IsLongOptionArgument(const std::string& argument) {
  return argument.rfind("--", 0) == 0 || argument == "-h" || argument == "-V" || argument == "/?";
}

// How getopt_long sees an argument. The DOS arguments that start with '-'
// ("-NOEXT") would be read as clusters of short options, so they are shown
// to it as a plain word and given back from `arguments` by position.
std::string GetoptForm(const std::string& argument) {
  if (argument == "/?") return "-h";
  if (IsLongOptionArgument(argument) || argument.empty() || argument[0] != '-') return argument;
  return "x";
}

// The long option names that `given` (without "--" and any "=value") stands
// for: itself, or every name it abbreviates.
std::vector<std::string_view> Candidates(std::string_view given) {
  std::vector<std::string_view> found;
  for (const option* o = kOptions; o->name != nullptr; ++o) {
    const std::string_view name = o->name;
    // An exact name wins over longer ones that begin with it: "exclude" is one option although
    // "exclude-from" matches too, while "exc" finds both and is ambiguous.
    if (name == given) return {name};
    if (name.rfind(given, 0) == 0) found.push_back(name);
  }
  return found;
}

// Whether the long option `name` takes a value.
bool TakesValue(std::string_view name) {
  for (const option* o = kOptions; o->name != nullptr; ++o)
    if (name == o->name) return o->has_arg != no_argument;
  return false;
}

// The message for a '?' or ':' from getopt_long about `argument`. The option's
// kind tells a missing value from one it does not take: C libraries differ in
// which of the two codes they give for which.
std::string OptionError(const std::string& argument) {
  if (argument.rfind("--", 0) != 0) return "unknown option " + Quoted(argument);
  // For "--lis=x" the '=' is at 5, so 3 characters are taken, "lis". Without a '=' the count is
  // npos - 2, which substr cuts to the rest of the text.
  const std::string_view given = std::string_view(argument).substr(2, argument.find('=') - 2);
  const std::vector<std::string_view> names = Candidates(given);
  if (names.empty()) return "unknown option " + Quoted(argument);
  if (names.size() > 1) {
    std::string message = "option " + Quoted(LongName(given)) + " is ambiguous; possibilities:";
    for (std::string_view name : names) {
      message += ' ';
      message += Quoted(LongName(name));
    }
    return message;
  }
  // One candidate is left, so the message shows its full name even when the user typed an
  // abbreviation.
  const std::string name = LongName(names.front());
  if (TakesValue(names.front())) return "option " + Quoted(name) + " requires an argument";
  return "option " + Quoted(name) + " doesn't allow an argument";
}

// N[,N...]: area numbers from 1 to 2^32 - 1, in decimal.
bool ParseAreaList(std::string_view text, std::vector<std::uint32_t>& areas, std::string& bad) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    std::uint64_t value = 0;
    // Ten digits are enough for 4294967295, and the largest ten-digit number, 9999999999, fits 64
    // bits easily, so `value` cannot overflow before the range check. Leading zeros count towards
    // the ten.
    bool valid = !item.empty() && item.size() <= 10;
    for (char c : item) {
      if (c < '0' || c > '9') valid = false;
      if (valid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value == 0 || value > UINT32_MAX) {
      bad = std::string(item);
      return false;
    }
    areas.push_back(static_cast<std::uint32_t>(value));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// Reads one option, with its value when it has one. Returns the error, or
// an empty text.
std::string TakeOption(int code, const std::string& value, LongOptions& options) {
  switch (code) {
    case kHelp:
      options.help = true;
      break;
    case kVersion:
      options.version = true;
      break;
    case kList:
      if (value == "-") return std::string(kListToStandardOutput);
      options.list = value;
      break;
    case kJson:
      options.json = value;
      break;
    case kCsv:
      options.csv = value;
      break;
    case kNoScreen:
      options.no_screen = true;
      break;
    case kIgnoreCase:
      options.ignore_case = true;
      break;
    case kExclude:
      if (value.empty()) return "--exclude: empty pattern";
      options.excludes.push_back(value);
      break;
    case kExcludeFrom:
      if (value.empty()) return "--exclude-from: empty file name";
      options.exclude_files.push_back(value);
      break;
    case kSkipArea: {
      std::string bad;
      if (!ParseAreaList(value, options.skip_areas, bad))
        return "--skip-area: invalid area number " + Quoted(bad);
      break;
    }
    case kDrive: {
      // X=DIR, X a drive letter in either case.
      std::string* slot = value.size() >= 3 && value[1] == '=' ? options.drives.Slot(value[0]) : nullptr;
      if (slot == nullptr) return "--drive: expected X=DIR with X a drive letter, got " + Quoted(value);
      *slot = value.substr(2);
      break;
    }
    case kDosboxConf:
      if (value.empty()) return "--dosbox-conf: empty file name";
      options.dosbox_conf = value;
      break;
    case kSummary:
      options.summary = true;
      break;
    case kSince:
      if (value.empty()) return "--since: empty file name";
      options.since = value;
      break;
    default:
      return "unknown option";
  }
  return {};
}

}  // namespace

namespace {

void SortArguments(const std::vector<std::string>& arguments, CommandLine& result) {
  // getopt_long keeps its place in globals; optind = 0 starts it afresh.
  std::vector<std::string> forms;
  forms.reserve(arguments.size() + 1);
  forms.emplace_back(kProgramName);
  for (const std::string& argument : arguments) forms.push_back(GetoptForm(argument));
  std::vector<char*> argv;
  for (std::string& form : forms) argv.push_back(form.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(forms.size());
  const auto original = [&](int index) -> const std::string& {
    return arguments[static_cast<std::size_t>(index - 1)];
  };

  optind = 0;
  opterr = 0;
  // "-": every argument in order, the DOS ones as code 1; ":": a missing value
  // is told apart from an unknown option.
  int code;
  while ((code = getopt_long(argc, argv.data(), "-:hV", kOptions, nullptr)) != -1) {
    if (code == kNonOption) {
      result.dos_arguments.push_back(original(optind - 1));
      continue;
    }
    if (code == '?' || code == ':') {
      result.error = OptionError(original(optind - 1));
      return;
    }
    // A value given as the next argument is that argument, as it was.
    std::string value;
    if (optarg != nullptr)
      value = optarg == argv[static_cast<std::size_t>(optind - 1)] ? original(optind - 1) : optarg;
    result.error = TakeOption(code, value, result.options);
    if (!result.error.empty() || result.options.help || result.options.version) return;
  }
  // What follows "--".
  for (int index = optind; index < argc; ++index) result.dos_arguments.push_back(original(index));

  const LongOptions& options = result.options;
  if (options.json == "-" && options.csv == "-")
    result.error = "--json and --csv cannot both go to standard output";
  else if (options.since && !options.summary && !options.json)
    result.error = "--since needs --summary or --json to show what changed";
}

}  // namespace

CommandLine TakeLongOptions(const std::vector<std::string>& arguments) {
  // Made without the heap: the short names of its outputs fit their strings.
  CommandLine result;
  try {
    SortArguments(arguments, result);
  } catch (const std::bad_alloc&) {
    result.status = kOutOfMemory;
  } catch (const std::length_error&) {
    result.status = kOutOfMemory;
  }
  return result;
}

namespace {

// Takes the error number as saved by the caller, and copies the text because a later strerror call
// may overwrite it.
std::string SystemError(int error) {
  return std::strerror(error);
}

// Where `path` goes and how it is written; an error names `option` (none for
// the default list, whose place is refused only for what stands there).
std::string CheckOutput(FileOps& files, const std::string& option, const std::string& path, OutputFile& file,
                        OutputPlace& place) {
  if (path.empty()) return option + ": empty file name";
  // An empty `option` stands for the default list, which gets its place from ListOutputFile rather
  // than from `path`; `path` then serves only the message.
  file = option.empty() ? ListOutputFile(".") : OutputFileForPath(path);
  const OutputCheck check = CheckOutputPlace(files, file, place);
  // For the default list an error without refused_kind is let pass here; with an option named, any
  // error counts.
  if (check.error.empty() || (option.empty() && !check.refused_kind)) return {};
  const std::string cannot = "cannot write " + Quoted(path) + ": " + check.error;
  return option.empty() ? cannot : option + ": " + cannot;
}

// One pattern a line; blank lines and lines starting with '#' are skipped, a
// DOS line end and the blanks around a pattern are dropped.
void AddPatterns(std::string_view text, std::vector<std::string>& patterns) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t\r");
    // The '#' is looked for after leading blanks, so an indented comment is skipped too. Further
    // on in a line, '#' is part of the pattern.
    if (first == std::string_view::npos || line[first] == '#') continue;
    // For "  *.TXT \r" the first character kept is at 2 and the last at 6, so 6 + 1 - 2 = 5
    // characters remain.
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    patterns.emplace_back(line);
  }
}

std::string SizeText(std::size_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// A read that a signal ended: the run ends before it starts, as the signal
// would end it.
struct ReadStopped {};

// The whole of the file an option names into `text`, `bound` bytes at most;
// the error, or an empty text.
std::string ReadOptionFile(FileOps& files, const std::string& option, const std::string& path,
                           std::size_t bound, std::string& text) {
  const BoundedRead read = ReadBounded(files, path, bound, text);
  switch (read.outcome) {
    case ReadOutcome::Read:
      return {};
    case ReadOutcome::Failed:
      return option + ": cannot read " + Quoted(path) + ": " + SystemError(read.error);
    case ReadOutcome::TooLarge:
      return option + ": " + Quoted(path) + " is larger than " + SizeText(bound);
    case ReadOutcome::NoWriter:
      return option + ": cannot read " + Quoted(path) + ": Is a FIFO that no process writes";
    case ReadOutcome::Stopped:
      break;
  }
  throw ReadStopped{};
}

std::string ReadPatternFile(FileOps& files, const std::string& path, std::vector<std::string>& patterns) {
  std::string text;
  std::string error = ReadOptionFile(files, "--exclude-from", path, kPatternFileBound, text);
  if (error.empty()) AddPatterns(text, patterns);
  return error;
}

std::string ReadDosboxConf(FileOps& files, const std::string& path, const char* const* environment,
                           DriveTable& drives) {
  std::string text;
  std::string error = ReadOptionFile(files, "--dosbox-conf", path, kDosboxConfBound, text);
  if (!error.empty()) return error;
  const std::size_t slash = path.find_last_of(kPathDelimiters);
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  drives = DosboxMounts(text, directory, std::string(EnvValue("HOME", environment)));
  return {};
}

std::string ReadSinceList(FileOps& files, const std::string& path, SinceList& earlier) {
  // No list yet: the first night, compared with nothing.
  struct stat status;
  if (files.StatAt(AT_FDCWD, path.c_str(), &status, true) != 0 && errno == ENOENT) {
    earlier = FirstNight(path);
    return {};
  }
  std::string text;
  std::string error = ReadOptionFile(files, "--since", path, kSinceListBound, text);
  if (!error.empty()) return error;
  EarlierDocument document;
  error = ReadEarlierList(text, document);
  if (!error.empty())
    return "--since: " + Quoted(path) + " is no JSON list of " + std::string(kProgramName) + ": " + error;
  earlier = CompareWith(path, std::move(document));
  return {};
}

}  // namespace

namespace {

// The checks and reads of ReadOptionFiles; `reading` names the file being read.
void CheckAndReadOptionFiles(FileOps& files, CommandLine& command_line, const char* const* environment,
                             const std::string*& reading) {
  LongOptions& options = command_line.options;
  OutputPlaces& outputs = command_line.outputs;
  outputs.checked = true;
  std::vector<std::pair<std::string, OutputPlace>> places;
  const auto check = [&](const std::string& option, const std::optional<std::string>& path, OutputFile& file,
                         std::string_view shown) {
    if (!command_line.error.empty() || !path) return;
    OutputPlace place;
    if (*path == "-" ||
        (!option.empty() && option != "--list" && DescriptorNamed(*path) == kStandardOutput)) {
      if (command_line.standard_output_closed) command_line.error = option + ": standard output is closed";
      place.name = DescriptorPlaceName(kStandardOutput);
    } else {
      command_line.error = CheckOutput(files, option, *path, file, place);
    }
    if (!command_line.error.empty()) return;
    const std::string prefix = option.empty() ? std::string() : option + ": ";
    for (const auto& [other, other_place] : places) {
      if (SamePlace(place, other_place)) {
        command_line.error = prefix + Quoted(*path) + " is also the " + other + " file";
      } else if (NamesTemporaryFileOf(place, other_place)) {
        command_line.error = prefix + Quoted(*path) + " is the " + other + " file's temporary file";
      } else if (NamesTemporaryFileOf(other_place, place)) {
        command_line.error = prefix + Quoted(*path) + " has the " + other + " file as its temporary file";
      }
      if (!command_line.error.empty()) return;
    }
    places.emplace_back(std::string(shown), place);
  };
  // A JSON or CSV list that names standard output (/dev/stdout, /dev/fd/1)
  // goes there as "-" does: once the terminal is given back, with the report
  // line on standard error.
  const auto names_standard_output = [](const std::optional<std::string>& path) {
    return path && (*path == "-" || DescriptorNamed(*path) == kStandardOutput);
  };
  const bool json_standard = names_standard_output(options.json);
  const bool csv_standard = names_standard_output(options.csv);
  if (json_standard && csv_standard) {
    command_line.error = "--json and --csv cannot both go to standard output";
    return;
  }
  if (options.list) {
    check("--list", options.list, outputs.list, "--list");
  } else {
    check("", std::string(kListFileName), outputs.list, "list");
  }
  check("--json", options.json, outputs.json, "--json");
  check("--csv", options.csv, outputs.csv, "--csv");
  if (!command_line.error.empty()) return;
  if (json_standard) options.json = "-";
  if (csv_standard) options.csv = "-";
  for (const std::string& path : options.exclude_files) {
    if (!command_line.error.empty()) return;
    reading = &path;
    command_line.error = ReadPatternFile(files, path, options.excludes);
  }
  if (command_line.error.empty() && options.dosbox_conf) {
    reading = &*options.dosbox_conf;
    command_line.error = ReadDosboxConf(files, *options.dosbox_conf, environment, options.conf_drives);
  }
  if (command_line.error.empty() && options.since) {
    reading = &*options.since;
    command_line.error = ReadSinceList(files, *options.since, options.earlier);
  }
}

// The run ends before it starts with code 203; the report line names `file`
// when there is room for it.
void EndForMemory(CommandLine& command_line, const std::string* file) {
  command_line.status = kOutOfMemory;
  command_line.report.clear();
  if (file == nullptr) return;
  try {
    command_line.report = "Runtime error 203 at reading " + *file + ".";
  } catch (const std::bad_alloc&) {
    command_line.report.clear();
  }
}

}  // namespace

void ReadOptionFiles(FileOps& files, CommandLine& command_line, const char* const* environment) {
  if (EndsBeforeRun(command_line)) return;
  const std::string* reading = nullptr;
  try {
    CheckAndReadOptionFiles(files, command_line, environment, reading);
  } catch (const ReadStopped&) {
    command_line.status = BreakPending() ? 255 : 128 + TerminationPending();
  } catch (const std::bad_alloc&) {
    EndForMemory(command_line, reading);
  } catch (const std::length_error&) {
    EndForMemory(command_line, reading);
  }
}

bool EndsBeforeRun(const CommandLine& command_line) {
  return !command_line.error.empty() || command_line.status != 0 || command_line.options.help ||
         command_line.options.version;
}

int AnswerCommandLine(const CommandLine& command_line, std::FILE* out, std::FILE* err) {
  if (command_line.status != 0 && command_line.status != kOutOfMemory) return command_line.status;
  std::FILE* report_out = ListsToStandardOutput(command_line.options) ? err : out;
  // The one place where what a message repeats from the command line, the
  // environment or a file is made safe for a terminal.
  std::string shown;
  try {
    if (command_line.status == kOutOfMemory)
      shown =
          command_line.report.empty() ? std::string(kOutOfMemoryReport) : VisibleText(command_line.report);
    else if (!command_line.error.empty())
      shown = VisibleText(command_line.error);
  } catch (const std::bad_alloc&) {
    std::fprintf(report_out, "%s\n", kOutOfMemoryReport.data());
    std::fflush(report_out);
    return kOutOfMemory;
  }
  if (command_line.status == kOutOfMemory) {
    std::fprintf(report_out, "%s\n", shown.c_str());
    std::fflush(report_out);
    return kOutOfMemory;
  }
  if (!command_line.error.empty()) {
    std::fprintf(err, "%s: %s\nTry '%s --help'.\n", kProgramName.data(), shown.c_str(), kProgramName.data());
    std::fflush(err);
    return 2;
  }
  const std::string_view text = command_line.options.help ? UsageText() : VersionText();
  std::fwrite(text.data(), 1, text.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "%s: write error: %s\n", kProgramName.data(), SystemError(errno).c_str());
    return 2;
  }
  return 0;
}

void ApplyLongOptions(const LongOptions& options, RunState& state) {
  ScanSettings& scan = state.Scan;
  scan.IgnoreCase = options.ignore_case;
  scan.ExcludePatterns = NamePatterns(options.excludes);
  scan.SkipAreas = options.skip_areas;
  std::sort(scan.SkipAreas.begin(), scan.SkipAreas.end());
  scan.SkipAreas.erase(std::unique(scan.SkipAreas.begin(), scan.SkipAreas.end()), scan.SkipAreas.end());
  if (options.list) state.ListFile = OutputFileForPath(*options.list);
  const auto take = [](MachineOutput& output, const std::optional<std::string>& path) {
    if (!path) return;
    output.path = *path;
    if (!output.ToStandardOutput()) output.file = OutputFileForPath(*path);
  };
  take(state.Json, options.json);
  take(state.Csv, options.csv);
  // --drive wins over the configuration file, which wins over the variables.
  state.Drives = options.conf_drives;
  if (options.dosbox_conf) state.Drives.ConfFile = *options.dosbox_conf;
  for (std::size_t k = 0; k < state.Drives.Roots.size(); ++k)
    if (!options.drives.Roots[k].empty()) state.Drives.Roots[k] = options.drives.Roots[k];
  state.Summary = options.summary;
  state.Earlier = options.earlier;
}

// Call after ApplyLongOptions, which sets the JSON and CSV paths tested here and would otherwise
// put the unchecked list file back.
void ApplyOutputPlaces(const CommandLine& command_line, RunState& state) {
  const OutputPlaces& outputs = command_line.outputs;
  if (!outputs.checked) return;
  // Set without asking for --list, because `outputs.list` holds the default list's file when the
  // option is absent.
  state.ListFile = outputs.list;
  if (state.Json.Asked() && !state.Json.ToStandardOutput()) state.Json.file = outputs.json;
  if (state.Csv.Asked() && !state.Csv.ToStandardOutput()) state.Csv.file = outputs.csv;
}

// True for at most one of the two on an accepted command line, as TakeLongOptions refuses both at
// once.
bool ListsToStandardOutput(const LongOptions& options) {
  return options.json == "-" || options.csv == "-";
}

}  // namespace qb
