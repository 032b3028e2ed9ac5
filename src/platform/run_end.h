// The one way a run ends. Every end, orderly or not, is raised as a RunEnd and
// caught in RunProgram, which writes the list out, restores the terminal,
// prints what the end prints and returns the exit status.
#pragma once

#include <string>
#include <string_view>

namespace qb {

enum class EndKind {
  Normal,      // the run sequence finished
  CannotOpen,  // a "Cannot Open " line was written and the run stops
  Escape,      // ESC at the status screen
  Break,       // the break key (SIGINT)
  Signal,      // SIGTERM or SIGHUP
  Failure,     // a failed file operation; `report` holds the report line
};

// How an end is put into words, one row per EndKind in its order: `name` is
// the JSON list's "end" value, `phrase` the summary line's words after "; ".
struct EndWords {
  EndKind kind;
  std::string_view name;
  std::string_view phrase;
};

inline constexpr EndWords kEndWords[] = {
    {EndKind::Normal, "normal", "finished"},
    {EndKind::CannotOpen, "cannot-open", "stopped at a file it cannot open"},
    {EndKind::Escape, "escape", "stopped with ESC"},
    {EndKind::Break, "break", "stopped with Ctrl-C"},
    {EndKind::Signal, "signal", "stopped by a signal"},
    {EndKind::Failure, "failure", "stopped by a failed file operation"},
};

// The row of `kind`; a value outside the enum gets {Failure, "failure", "stopped"}.
EndWords WordsFor(EndKind kind);

struct RunEnd {
  EndKind kind = EndKind::Normal;
  int status = 0;
  std::string report;  // "Runtime error 100 at reading FILES.RA." (no line end)
};

[[noreturn]] void EndRun(EndKind kind, int status);

// Ends the run with the report line for a failed file operation. `code` is a
// report code (see ErrorCode); `operation` and `file` make the location, e.g.
// ("reading", "/srv/ra/FILES.RA") gives "... at reading /srv/ra/FILES.RA.".
[[noreturn]] void FailFileOperation(int code, std::string_view operation, std::string_view file);

// Maps an errno value to the report code of the same meaning: 2 not found,
// 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle,
// 8 insufficient memory, 17 not the same device, 101 disk full, 150 read-only,
// 152 no device or medium, 162 for EIO and everything else. No errno stands
// for itself.
int ErrorCode(int errno_value);

inline constexpr int kShortRead = 100;
inline constexpr int kShortWrite = 101;
inline constexpr int kGeneralFailure = 162;

// Exit status of the "Cannot Open " ends (a failed run must not look like success).
inline constexpr int kCannotOpenStatus = 1;

}  // namespace qb
