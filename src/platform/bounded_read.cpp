#include "platform/bounded_read.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/file_ops.h"
#include "platform/system_names.h"

namespace qb {

namespace {

BoundedRead Outcome(ReadOutcome outcome, int error = 0) {
  return {outcome, error};
}

// Gives `text` room for `wanted` bytes exactly: reserve() on a string that
// has room already may take twice its room, which at the bound would be
// twice the bound.
void Grow(std::string& text, std::size_t wanted) {
  std::string bigger;
  bigger.reserve(wanted);
  bigger.append(text);
  text.swap(bigger);
}

}  // namespace

BoundedRead ReadBounded(FileOps& files, const std::string& path, std::size_t limit, std::string& text) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const FileDescriptor fd(
      files, files.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  if (!fd.Valid()) return Outcome(ReadOutcome::Failed, errno);
  struct stat status {};
  if (files.FStat(fd.Fd(), &status) != 0) return Outcome(ReadOutcome::Failed, errno);
  if (S_ISREG(status.st_mode) && status.st_size > 0 && static_cast<std::size_t>(status.st_size) > limit)
    return Outcome(ReadOutcome::TooLarge);
  const bool named_fifo = IsNamedFifo(status);
  const std::size_t start = text.size();
  bool first = true;
  char buffer[65536];
  while (true) {
    // One byte past the limit tells a file of the limit's size from a longer one.
    const std::size_t wanted = std::min(sizeof buffer, limit + 1 - (text.size() - start));
    const ssize_t got = files.Read(fd.Fd(), buffer, wanted);
    if (got < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Outcome(ReadOutcome::Failed, errno);
      // A writer is there and has not written yet.
      first = false;
      if (!WaitToRead(fd.Fd())) return Outcome(ReadOutcome::Stopped);
      continue;
    }
    // A FIFO read without a writer ends at once, before any byte.
    if (got == 0 && first && named_fifo) return Outcome(ReadOutcome::NoWriter);
    first = false;
    if (got == 0) return Outcome(ReadOutcome::Read);
    const std::size_t size = static_cast<std::size_t>(got);
    // Grown by doubling, straight to the limit and a byte once doubling
    // would reach the limit.
    if (text.size() + size > text.capacity()) {
      const std::size_t room = std::max(text.capacity() * 2, text.size() + size);
      Grow(text, room >= start + limit ? start + limit + 1 : room);
    }
    text.append(buffer, size);
    if (text.size() - start > limit) return Outcome(ReadOutcome::TooLarge);
  }
}

}  // namespace qb
