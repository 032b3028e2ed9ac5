// quellbrand-mkboard: writes an RA installation (CONFIG.RA, FILES.RA and the
// index files) from a description, or a generated one for benchmarks.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "board_plan.h"
#include "file_helpers.h"
#include "text/program_texts.h"

namespace {

// Turns one command line into a board on disk. main sorts the arguments into help, a usage error,
// a generated board or a described one, gets a BoardPlan, lays the storage choices over it and
// hands it to WriteBoard. One option string fills two things: the GeneratorOptions that shape the
// plan, and a Storage that main applies once the plan exists. The exit status is 2 for a bad
// command line or help that could not be written, and 1 for a failure while planning or writing.
constexpr const char* kUsage =
    "usage: quellbrand-mkboard DESCRIPTION|- DIRECTORY\n"
    "       quellbrand-mkboard --generate [OPTION=VALUE,...] DIRECTORY\n";

constexpr const char* kHelp =
    "Write an RA 2.xx installation (CONFIG.RA, FILES.RA and Idx/FDB<n>.Idx) into\n"
    "DIRECTORY, from a board description (- for standard input) or generated.\n"
    "\n"
    "Generator options, joined by commas (each may be left out):\n"
    "  areas=N               area slots, 1 to 65535 (50)\n"
    "  names=M               about M entries an area (200)\n"
    "  dupes=F               the share of names also in 1 to 5 other areas (0.10)\n"
    "  seed=S                the same seed gives the same board (1)\n"
    "  database=PATH         the file-database path to store, e.g. C:\\RA\\FILES\n"
    "                        (default: DIRECTORY, absolute)\n"
    "  case=upper|lower      store the files under upper-case (RA's) or\n"
    "                        lower-case names\n"
    "\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Environment:\n"
    "  QUELLBRAND_DRIVE_X    where the index files of a database path on drive X:\n"
    "                        go; unset: below DIRECTORY\n"
    "\n"
    "Full documentation: man quellbrand-mkboard\n";

// How a generated board is stored, beside what it holds.
struct Storage {
  // Tells "database=" with an empty value from no such option: WriteBoard puts in the board's own
  // directory only when the path is empty and not marked as given.
  bool database_given = false;
  std::string database;
  bool lower_case = false;
};

// Each key's branch sets `used` to the characters it consumed, and one check after the chain
// demands the whole value: "areas=50x" converts to 50 with used 2 of 3 and is refused. A repeated
// key overwrites the earlier one.
qb::board::GeneratorOptions ParseGeneratorOptions(const std::string& text, Storage& storage) {
  qb::board::GeneratorOptions options;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item.empty()) continue;
    // Only the first '=' splits, so a value may itself contain '='; a comma has already ended the
    // item.
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) throw std::runtime_error("expected KEY=VALUE, got \"" + item + "\"");
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    std::size_t used = 0;
    try {
      if (key == "areas") {
        options.areas = std::stoul(value, &used);
      } else if (key == "names") {
        options.names = std::stoul(value, &used);
      } else if (key == "dupes") {
        options.dupes = std::stod(value, &used);
      } else if (key == "seed") {
        options.seed = std::stoull(value, &used);
      } else if (key == "database") {
        storage.database = value;
        storage.database_given = true;
        used = value.size();
      } else if (key == "case") {
        if (value != "upper" && value != "lower") throw std::runtime_error("case must be upper or lower");
        storage.lower_case = value == "lower";
        used = value.size();
      } else {
        throw std::runtime_error("unknown generator option \"" + key + "\"");
      }
    } catch (const std::logic_error&) {
      // The number conversions throw invalid_argument or out_of_range, both logic_errors, which
      // end as "bad value" below. The runtime_errors thrown above are not caught here and keep
      // their own message.
      used = 0;
    }
    // An empty value needs its own test, since used 0 equals its size 0; only the database path
    // may be empty.
    if (used != value.size() || (value.empty() && key != "database"))
      throw std::runtime_error("bad value in \"" + item + "\"");
  }
  if (options.areas == 0 || options.areas > 65535) throw std::runtime_error("areas must be 1 to 65535");
  if (options.dupes < 0 || options.dupes > 1) throw std::runtime_error("dupes must be 0 to 1");
  return options;
}

std::string ReadDescription(const std::string& source) {
  if (source == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  return qb::board::ReadFile(source);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string only = argv[1];
    const bool help = only == "--help" || only == "-h";
    if (help || only == "--version" || only == "-V") {
      if (help)
        std::fputs(kUsage, stdout);
      else
        std::printf("quellbrand-mkboard %s\n", std::string(qb::kProgramVersion).c_str());
      if (help) std::fputs(kHelp, stdout);
      // Output is buffered, so a full disk or closed pipe may show only at the flush.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
  }
  const std::string generate = "--generate";
  const bool generating =
      argc >= 2 && (std::string(argv[1]) == generate || std::string(argv[1]).rfind(generate + "=", 0) == 0);
  const bool options_apart = generating && std::string(argv[1]) == generate && argc == 4;
  // An option other than --generate is no description file.
  const bool unknown_option = argc >= 2 && argv[1][0] == '-' && argv[1][1] != '\0' && !generating;
  // A lone "-" gets through as standard input, while "--generated" is refused, being neither
  // "--generate" nor "--generate=". Past this point argv[1] and a last argument exist.
  if ((argc != 3 && !options_apart) || unknown_option) {
    std::fputs(kUsage, stderr);
    std::fputs("Try 'quellbrand-mkboard --help'.\n", stderr);
    return 2;
  }
  const std::string first = argv[1];
  const std::string directory = argv[argc - 1];
  // A bad generator option is a bad command line, like an unknown option.
  qb::board::GeneratorOptions generator;
  Storage storage;
  try {
    // A plain "--generate DIRECTORY" takes neither branch and keeps the defaults.
    if (options_apart) {
      generator = ParseGeneratorOptions(argv[2], storage);
    } else if (first.rfind(generate + "=", 0) == 0) {
      generator = ParseGeneratorOptions(first.substr(generate.size() + 1), storage);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quellbrand-mkboard: %s\n", error.what());
    std::fputs("Try 'quellbrand-mkboard --help'.\n", stderr);
    return 2;
  }
  try {
    qb::board::BoardPlan plan;
    if (generating) {
      plan = qb::board::GenerateBoard(generator);
    } else {
      plan = qb::board::ParseBoardDescription(ReadDescription(first));
    }
    // For a described board Storage is untouched, so its own path and flag stand.
    plan.file_database_path_given = plan.file_database_path_given || storage.database_given;
    if (storage.database_given) plan.file_database_path = storage.database;
    // Must come before WriteBoard, which takes the stored names' case from the plan.
    if (storage.lower_case) qb::board::StoreInLowerCase(plan);
    const std::uint64_t bytes = qb::board::WriteBoard(plan, directory);
    std::fprintf(stderr, "quellbrand-mkboard: %zu area slots, %llu bytes written to %s\n", plan.areas.size(),
                 static_cast<unsigned long long>(bytes), directory.c_str());
  } catch (const std::exception& error) {
    // Files written before the failure stay in place.
    std::fprintf(stderr, "quellbrand-mkboard: %s\n", error.what());
    return 1;
  }
  return 0;
}
