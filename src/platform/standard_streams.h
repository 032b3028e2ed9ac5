// The three standard descriptors, made sure of at start-up.
#pragma once

namespace qb {

// Opens /dev/null on each of standard input, output and error that is closed,
// so that no file the run opens later takes its number: a line meant for
// standard output or error could otherwise land in VESTORN.$$$ or on the
// terminal. Lines written there are then dropped.
void OpenClosedStandardStreams();

}  // namespace qb
