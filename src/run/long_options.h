// The GNU long options, a second command-line interface beside the DOS
// switches. They are taken out of the arguments before anything else: an
// argument that starts with "--", or is "-h", "-V" or "/?", is one of them
// (with the next argument when it is the value of "--opt VALUE"), and "--"
// alone ends them. Every other argument goes, in order, to the DOS switch
// rules, so that without a long option a run is exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dupelist/list_writer.h"
#include "radata/host_path.h"
#include "run/earlier_list.h"

namespace qb {

class FileOps;
struct RunState;

struct LongOptions {
  bool help = false;
  bool version = false;
  bool no_screen = false;
  bool ignore_case = false;
  std::optional<std::string> list;
  std::optional<std::string> json;
  std::optional<std::string> csv;
  std::vector<std::string> excludes;       // patterns, those of the files added by ReadOptionFiles
  std::vector<std::string> exclude_files;  // --exclude-from, in order
  std::vector<std::uint32_t> skip_areas;   // as given
  bool summary = false;
  DriveTable drives;                       // --drive, the last for a letter
  std::optional<std::string> dosbox_conf;  // --dosbox-conf
  DriveTable conf_drives;                  // its mounts, read by ReadOptionFiles
  std::optional<std::string> since;        // --since
  SinceList earlier;                       // what it gives, read by ReadOptionFiles
};

// Where the outputs go and how each is written, as ReadOptionFiles found
// their places.
struct OutputPlaces {
  bool checked = false;
  OutputFile list = ListOutputFile(".");
  OutputFile json;
  OutputFile csv;
};

struct CommandLine {
  LongOptions options;
  std::vector<std::string> dos_arguments;  // for the DOS switch rules, in order
  std::string error;                       // the first error, without the program's name
  // A run that ends before it starts for another cause than an error of the
  // command line: 203 and its report line when memory ran out while reading
  // the options, 255 or 128 + n when a signal ended a read that waited.
  int status = 0;
  std::string report;                   // "Runtime error 203 at reading FILE." (no line end)
  bool standard_output_closed = false;  // at start, before anything was opened on it
  OutputPlaces outputs;                 // set by ReadOptionFiles
};

// Sorts the arguments into long options and DOS arguments, and checks the
// values that need nothing but themselves. Reads no file. Parsing stops at
// --help or --version, as GNU programs do, so an error after either is not
// reported. Running out of memory gives status 203.
CommandLine TakeLongOptions(const std::vector<std::string>& arguments);

// The checks and reads that need the file system: the list (VESTORN.LST or
// --list), --json and --csv must each name a place in an existing directory
// that can take them (output_place.h), no two the same and none another's
// temporary file; "-" needs an open standard output; every --exclude-from
// file, the --dosbox-conf file (its "~" is HOME of `environment`) and the
// --since list are read, each up to its bound (kPatternFileBound and the
// others below); a named FIFO must have a writer. Sets `error` on the first
// failure, `status` when memory runs out or a signal ends a read; does
// nothing when the run ends before it already.
void ReadOptionFiles(FileOps& files, CommandLine& command_line, const char* const* environment = nullptr);

// The most that each option file may hold: a pattern list of a million
// lines of up to 64 bytes, a DOSBox configuration of many times what the
// emulators write (DOSBox 0.74: 11 KB), and the JSON list of a board of
// 10,000 areas of 1,000 names each (140 MB) more than three times over.
inline constexpr std::size_t kPatternFileBound = 64u << 20;
inline constexpr std::size_t kDosboxConfBound = 1u << 20;
inline constexpr std::size_t kSinceListBound = 512u << 20;

// A command line that ends before the run: help, version, an error, or a
// `status` of its own.
bool EndsBeforeRun(const CommandLine& command_line);
// Writes what such a command line prints (help or version on `out`, an error
// and the hint at --help on `err`, the report line on `out`, or on `err` when
// a list goes to standard output) and gives the exit status: 0, 2 for an
// error or when `out` cannot be written, or the command line's `status`.
// Every value of the command line, the environment or a file that a message
// repeats is escaped here (VisibleText), so no control byte reaches the
// terminal raw.
int AnswerCommandLine(const CommandLine& command_line, std::FILE* out, std::FILE* err);

// Puts the options into the run's state.
void ApplyLongOptions(const LongOptions& options, RunState& state);
// Puts the outputs as ReadOptionFiles found them into the run's state.
void ApplyOutputPlaces(const CommandLine& command_line, RunState& state);
// Whether a list goes to standard output, so the report line goes to
// standard error instead.
bool ListsToStandardOutput(const LongOptions& options);

}  // namespace qb
