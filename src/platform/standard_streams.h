// The three standard descriptors, made sure of at start-up.
#pragma once

namespace qb {

// The descriptor of standard output, on Linux and in the Windows C runtime.
inline constexpr int kStandardOutput = 1;

// Opens /dev/null on each of standard input, output and error that is closed,
// so that no file the run opens later takes its number: a line meant for
// standard output or error could otherwise land in VESTORN.$$$ or on the
// terminal. Lines written there are then dropped. On Windows a missing
// standard handle gets NUL in the same way, and standard output and error are
// set to binary mode, so that they carry the same bytes as on Linux (lines
// end in LF, which the console shows as it shows CR LF). Gives whether
// standard output was closed, where a list asked for on it would be lost.
bool OpenClosedStandardStreams();

// The user the program runs as (its effective user id); 0 is root. Windows
// has no such number and gives 0.
unsigned EffectiveUser();

}  // namespace qb
