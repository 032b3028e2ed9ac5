#include "dupelist/output_place.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/descriptor_name.h"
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
  if (files.StatAt(dir, file.name.c_str(), &status, false) != 0) {
    if (errno == ENOENT) return check;
    check.error = std::strerror(errno);
    return check;
  }
  if (S_ISLNK(status.st_mode)) {
    const unsigned owner = static_cast<unsigned>(status.st_uid);
    struct stat target {};
    const bool trusted = owner == 0 || owner == EffectiveUser();
    if (!trusted || files.StatAt(dir, file.name.c_str(), &target, true) != 0) return check;
    // Only a device or a FIFO is reached through the link; the link to
    // anything else is replaced.
    if (!S_ISCHR(target.st_mode) && !S_ISFIFO(target.st_mode)) return check;
    status = target;
  }
  if (S_ISREG(status.st_mode)) return check;
  check.refused_kind = true;
  if (S_ISCHR(status.st_mode)) {
    check.refused_kind = false;
    file.kind = OutputKind::Device;
  } else if (S_ISFIFO(status.st_mode)) {
    const int fd = files.OpenAt(dir, file.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
      check.error = errno == ENXIO ? Refused("a FIFO that no process reads") : std::strerror(errno);
      return check;
    }
    check.refused_kind = false;
    file.kind = OutputKind::Pipe;
    file.pipe = std::make_shared<FileDescriptor>(files, fd);
    // Opened without blocking to find its reader; written blocking.
    if (files.SetStatusFlags(fd, 0) != 0) check.error = std::strerror(errno);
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

// The output's path again, as the command line gave it.
std::string PathOf(const OutputFile& file) {
  if (file.directory == ".") return file.name;
  return file.directory.back() == '/' ? file.directory + file.name : file.directory + '/' + file.name;
}

// A descriptor of the program's own is written through a copy of it, once at
// the end, as standard output is: whatever file it is open on, it is never
// replaced, and its flags stay as the shell set them.
OutputCheck ThroughDescriptor(FileOps& files, int fd, OutputFile& file, OutputPlace& place) {
  OutputCheck check;
  const int copy = files.Duplicate(fd);
  if (copy < 0) {
    check.error = std::strerror(errno);
    return check;
  }
  file.kind = OutputKind::Pipe;
  file.pipe = std::make_shared<FileDescriptor>(files, copy);
  place = {0, 0, DescriptorPlaceName(fd), {}};
  return check;
}

// Whether the directory open as `dir` is /dev or lies below it, found by
// going up through "..": the system's device files are never replaced, nor
// is anything created among them.
bool UnderDevices(FileOps& files, int dir) {
  struct stat devices {};
  if (files.StatAt(AT_FDCWD, "/dev", &devices, true) != 0 || !S_ISDIR(devices.st_mode)) return false;
  struct stat here {};
  if (files.FStat(dir, &here) != 0) return false;
  FileDescriptor up(files, -1);
  // Deeper than any directory under /dev; the walk stops at the root.
  for (int depth = 0; depth < 64; ++depth) {
    if (here.st_dev == devices.st_dev && here.st_ino == devices.st_ino) return true;
    FileDescriptor parent(
        files, files.OpenAt(up.Valid() ? up.Fd() : dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    struct stat above {};
    if (!parent.Valid() || files.FStat(parent.Fd(), &above) != 0) return false;
    if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) return false;
    here = above;
    up = std::move(parent);
  }
  return false;
}

}  // namespace

std::string DescriptorPlaceName(int fd) {
  return "descriptor " + std::to_string(fd);
}

OutputCheck CheckOutputPlace(FileOps& files, OutputFile& file, OutputPlace& place) {
  OutputCheck check;
  if (file.name.empty() || file.name == "." || file.name == "..") {
    check.error = std::strerror(EISDIR);
    check.refused_kind = true;
    return check;
  }
  if (const int fd = DescriptorNamed(PathOf(file)); fd >= 0) return ThroughDescriptor(files, fd, file, place);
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
  if (file.kind == OutputKind::Replaced && UnderDevices(files, dir.Fd())) {
    check.error = "Is under /dev, where nothing is replaced";
    check.refused_kind = true;
    return check;
  }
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
