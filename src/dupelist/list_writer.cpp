#include "dupelist/list_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "dupelist/dupe_list.h"
#include "platform/file_ops.h"
#include "run/run_end.h"
#include "screen/signals.h"

namespace qb {

namespace {

const std::string kList(kListFileName);
const std::string kTemp(kTempFileName);

// Output is gathered into blocks of this size so that a long list costs few
// write calls.
constexpr std::size_t kBlockSize = 64 * 1024;

// A descriptor closed on every path; Close() is the checked close.
class Descriptor {
 public:
  Descriptor(FileOps& files, int fd) : files_(files), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) files_.Close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int fd() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // The descriptor is released whatever close() reports.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return files_.Close(fd);
  }

 private:
  FileOps& files_;
  int fd_;
};

// VESTORN.$$$ from its creation until it has been renamed: any earlier end
// removes it, so a failed write-out leaves nothing but the previous list.
class TemporaryFile {
 public:
  TemporaryFile(FileOps& files, int dir_fd, int fd) : files_(files), dir_fd_(dir_fd), file_(files, fd) {}
  ~TemporaryFile() {
    if (renamed_) return;
    if (file_.Valid()) file_.Close();
    files_.UnlinkAt(dir_fd_, kTemp.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  Descriptor& File() { return file_; }
  void Renamed() { renamed_ = true; }

 private:
  FileOps& files_;
  int dir_fd_;
  Descriptor file_;
  bool renamed_ = false;
};

[[noreturn]] void Fail(std::string_view operation, const std::string& file) {
  FailFileOperation(ErrorCode(errno), operation, file);
}

void WriteAll(FileOps& files, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = files.Write(fd, bytes.data(), bytes.size());
    if (written < 0) Fail("writing", kTemp);
    // Storing nothing is how a full disk shows itself without an errno.
    if (written == 0) FailFileOperation(kShortWrite, "writing", kTemp);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void WriteLines(FileOps& files, int fd, const std::vector<std::string>& lines) {
  std::string block;
  block.reserve(kBlockSize + kMaxListLine + 2);
  for (const std::string& line : lines) {
    block += line;
    block += "\r\n";
    if (block.size() >= kBlockSize) {
      WriteAll(files, fd, block);
      block.clear();
    }
  }
  WriteAll(files, fd, block);
}

}  // namespace

void ReplaceListFile(FileOps& files, const std::string& directory, const std::vector<std::string>& lines) {
  const SignalEndsHeld held;
  // Everything happens relative to one descriptor of the directory, which
  // O_RDONLY (not O_PATH) keeps usable for the final fsync.
  const char* path = directory.empty() ? "." : directory.c_str();
  Descriptor dir(files, files.OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.Valid()) Fail("opening the directory of", kList);

  // O_EXCL makes sure that the file written is one this run created. A stale
  // copy (or a link planted in its place) is removed only when one stands
  // there, so a directory where nothing can be created reports the creation.
  constexpr int kCreate = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_WRONLY;
  int fd = files.OpenAt(dir.fd(), kTemp.c_str(), kCreate, 0644);
  if (fd < 0 && errno == EEXIST) {
    if (files.UnlinkAt(dir.fd(), kTemp.c_str(), 0) != 0 && errno != ENOENT) Fail("deleting", kTemp);
    fd = files.OpenAt(dir.fd(), kTemp.c_str(), kCreate, 0644);
  }
  if (fd < 0) Fail("creating", kTemp);

  TemporaryFile temp(files, dir.fd(), fd);
  WriteLines(files, fd, lines);
  if (files.FSync(fd) != 0) Fail("flushing", kTemp);
  if (temp.File().Close() != 0) Fail("closing", kTemp);
  // renameat replaces a link named VESTORN.LST instead of writing through it.
  if (files.RenameAt(dir.fd(), kTemp.c_str(), dir.fd(), kList.c_str()) != 0) Fail("renaming", kTemp);
  temp.Renamed();
  if (files.FSync(dir.fd()) != 0) Fail("flushing the directory of", kList);
}

}  // namespace qb
