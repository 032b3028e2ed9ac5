/*
 * CheckOutputPlace opens the output's directory, has KindOf look at what stands under the name
 * there, and on success records the directory's device and inode together with the name. KindOf
 * also sets the file's kind for a device or a FIFO, and leaves it as it came when the output is to
 * be replaced. SamePlace and NamesTemporaryFileOf compare two such records, so both places must
 * first have passed a check without error.
 */
#include "dupelist/output_place.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_descriptor.h"
#include "platform/file_ops.h"
#include "platform/standard_streams.h"

namespace qb {

namespace {

std::string Refused(const char* what) {
  return std::string("Is ") + what;
}

// The kind for what stands at `name`, following links of trusted owners.
OutputCheck KindOf(FileOps& files, int dir, OutputFile& file) {
  OutputCheck check;
  struct stat status {};
  // Not following here shows a link as a link, so its owner can be looked at before its target.
  if (files.StatAt(dir, file.name.c_str(), &status, false) != 0) {
    if (errno == ENOENT) return check;
    check.error = std::strerror(errno);
    return check;
  }
  if (S_ISLNK(status.st_mode)) {
    const unsigned owner = static_cast<unsigned>(status.st_uid);
    struct stat target {};
    const bool trusted = owner == 0 || owner == EffectiveUser();
    // A dangling link ends here too: the empty error means it can be written, by replacing the
    // link.
    if (!trusted || files.StatAt(dir, file.name.c_str(), &target, true) != 0) return check;
    // Only a device or a FIFO is reached through the link; the link to
    // anything else is replaced.
    if (!S_ISCHR(target.st_mode) && !S_ISFIFO(target.st_mode)) return check;
    status = target;
  }
  if (S_ISREG(status.st_mode)) return check;
  // Set ahead of the branches so that every refusal below carries it; a device or an opened FIFO
  // clears it again.
  check.refused_kind = true;
  if (S_ISCHR(status.st_mode)) {
    check.refused_kind = false;
    file.kind = OutputKind::Device;
  } else if (S_ISFIFO(status.st_mode)) {
    // O_NONBLOCK makes the open fail with ENXIO when there is no reader, where a plain open would
    // wait for one.
    const int fd = files.OpenAt(dir, file.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
      check.error = errno == ENXIO ? Refused("a FIFO that no process reads") : std::strerror(errno);
      return check;
    }
    check.refused_kind = false;
    file.kind = OutputKind::Pipe;
    file.pipe = std::make_shared<FileDescriptor>(files, fd);
  } else if (S_ISDIR(status.st_mode)) {
    check.error = std::strerror(EISDIR);
  } else if (S_ISBLK(status.st_mode)) {
    check.error = Refused("a block device");
  } else if (S_ISSOCK(status.st_mode)) {
    check.error = Refused("a socket");
  } else {
    check.error = Refused("neither a file nor a character device nor a FIFO");
  }
  return check;
}

}  // namespace

OutputCheck CheckOutputPlace(FileOps& files, OutputFile& file, OutputPlace& place) {
  OutputCheck check;
  if (file.name.empty() || file.name == "." || file.name == "..") {
    check.error = std::strerror(EISDIR);
    check.refused_kind = true;
    return check;
  }
  // The lookup and the identity below both go through this one descriptor, so they speak of the
  // same directory even if its path is renamed meanwhile.
  const FileDescriptor dir(
      files, files.OpenAt(AT_FDCWD, file.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.Valid()) {
    check.error = std::strerror(errno);
    return check;
  }
  struct stat status {};
  if (files.FStat(dir.Fd(), &status) != 0) {
    check.error = std::strerror(errno);
    return check;
  }
  check = KindOf(files, dir.Fd(), file);
  if (!check.error.empty()) return check;
  // Filled only on success; a caller that gets an error finds its place unchanged.
  place = {status.st_dev, status.st_ino, file.name,
           file.kind == OutputKind::Replaced ? file.temp_name : std::string()};
  return check;
}

// Comparing device and inode makes "out/a" and "./out/a" the same place, though their paths differ
// as text.
bool SamePlace(const OutputPlace& one, const OutputPlace& other) {
  return one.device == other.device && one.inode == other.inode && one.name == other.name;
}

// Looks one way only: does `one` bear the temporary name of `other`? The reverse takes a second
// call with the arguments swapped.
bool NamesTemporaryFileOf(const OutputPlace& one, const OutputPlace& other) {
  return one.device == other.device && one.inode == other.inode && !other.temp_name.empty() &&
         one.name == other.temp_name;
}

}  // namespace qb
