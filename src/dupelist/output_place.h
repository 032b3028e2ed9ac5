// What stands where an output is to go decides how it is written: nothing, a
// regular file or a link is replaced atomically; a character device is written
// through; a FIFO is written through once, at the end, when a reader is there;
// a name of one of the program's open descriptors (/dev/stdout, /dev/fd/N, a
// link to one) is written through that descriptor once, at the end, whatever
// it is open on; anything else is refused, and so is replacing anything under
// /dev. The checks run with the command line's, before anything is read,
// written or drawn.
#pragma once

#include <string>

#include "dupelist/list_writer.h"
#include "platform/system_names.h"

namespace qb {

class FileOps;

// The directory an output goes to and the names it takes there: its own and,
// when it is replaced, its temporary file's.
struct OutputPlace {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
  std::string temp_name;  // empty: written through, no temporary file
};

struct OutputCheck {
  std::string error;          // empty: the output can be written
  bool refused_kind = false;  // the error is the kind of what stands there
};

// Looks at `file`'s place and sets its kind; a FIFO is opened for writing
// (without blocking: no reader, no FIFO) and held in `file.pipe`. A link is
// followed to a character device or a FIFO only when it belongs to root or to
// the user running the program, as /dev/stdout and /dev/fd/N do: a link
// planted by anyone else is replaced like any other.
OutputCheck CheckOutputPlace(FileOps& files, OutputFile& file, OutputPlace& place);

// The place of an output written through descriptor `fd`, which clashes
// with any other output written through the same one.
std::string DescriptorPlaceName(int fd);

// Whether two places clash: the same file, or one's name is the other's
// temporary file.
bool SamePlace(const OutputPlace& one, const OutputPlace& other);
bool NamesTemporaryFileOf(const OutputPlace& one, const OutputPlace& other);

}  // namespace qb
