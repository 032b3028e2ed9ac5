// Reading a file that an option names, up to a size, so that /dev/zero, a
// file of gigabytes or a FIFO that no process writes cannot hold the run or
// take all its memory. A pipe with a writer (<(...), a pipe on standard
// input) is read as it comes; a signal that ends the run ends the wait.
#pragma once

#include <cstddef>
#include <string>

#include "platform/system_names.h"

namespace qb {

class FileOps;

enum class ReadOutcome {
  Read,      // the whole file is in the text
  Failed,    // `error` holds the errno of the open, the look or the read
  TooLarge,  // more than the limit
  NoWriter,  // a named FIFO that no process has open for writing
  Stopped,   // a break or termination signal came while the read waited
};

struct BoundedRead {
  ReadOutcome outcome = ReadOutcome::Read;
  int error = 0;
};

// Appends the content of the file at `path` to `text`, `limit` bytes at most.
// The text grows with what is read, never beyond the limit and a byte; an
// allocation that fails throws std::bad_alloc, with the file closed.
BoundedRead ReadBounded(FileOps& files, const std::string& path, std::size_t limit, std::string& text);

// The two pieces of the read that differ between systems.
// Whether the file `status` describes is a FIFO with a name in a file
// system, not the anonymous pipe of a shell's | or <(...).
bool IsNamedFifo(const struct stat& status);

// Waits until `fd`, which is set not to block, can be read; false when a
// break or termination signal came first.
bool WaitToRead(int fd);

}  // namespace qb
