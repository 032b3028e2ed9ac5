// The one way a run ends. Every end, orderly or not, goes through EndRun:
// the list is written out as recorded so far, the break key is given back,
// the report line (if any) goes to standard output and the process exits
// with the status.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"

enum class EndKind {
  Normal,       // the run sequence finished
  CannotOpen,   // a "Cannot Open " line was written and the run stops
  Escape,       // ESC at the status screen
  Break,        // Ctrl-Break or Ctrl-C
  Failure,      // a failed file operation; the report line says which
  OutOfMemory,  // the board needs more memory than DOS has left
};

[[noreturn]] void EndRun(EndKind kind, u8 status);
// Ends the run with "Runtime error " + code + " at " + operation + " " + file + "."
[[noreturn]] void FailFileOperation(u16 code, Bytes operation, Bytes file);
// Ends the run with report code 203; what is on disk stays the last written.
[[noreturn]] void RunOutOfMemory();

// What the run is doing, for the out-of-memory report line.
void SetDoing(Bytes doing);

inline constexpr u16 kShortRead = 100;
inline constexpr u16 kShortWrite = 101;
inline constexpr u16 kOutOfMemory = 203;
// The exit status of the "Cannot Open " ends: a failed run must not look
// like success.
inline constexpr u8 kCannotOpenStatus = 1;

// A failed file operation that the caller decides about: code 0 is none.
struct FileFailure {
  u16 code = 0;
  Bytes operation;
  Bytes file;
  explicit operator bool() const { return code != 0; }
};
[[noreturn]] void Fail(const FileFailure& failure);
