#include "dupelist/list_writer.h"

#include <cerrno>

#include "dupelist/list_line.h"
#include "platform/file_descriptor.h"
#include "platform/file_ops.h"
#include "platform/native_path.h"
#include "platform/run_end.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "text/program_texts.h"

namespace qb {

namespace {

// The temporary file from its creation until it has been renamed: any earlier
// end removes it, so a failed write-out leaves nothing but the previous file.
class TemporaryFile {
 public:
  TemporaryFile(FileOps& files, int dir_fd, int fd, const std::string& name)
      : files_(files), dir_fd_(dir_fd), file_(files, fd), name_(name) {}
  ~TemporaryFile() {
    if (renamed_) return;
    if (file_.Valid()) file_.Close();
    files_.UnlinkAt(dir_fd_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  FileDescriptor& File() { return file_; }
  void Renamed() { renamed_ = true; }

 private:
  FileOps& files_;
  int dir_fd_;
  FileDescriptor file_;
  const std::string& name_;
  bool renamed_ = false;
};

[[noreturn]] void Fail(std::string_view operation, const std::string& file) {
  FailFileOperation(ErrorCode(errno), operation, file);
}

}  // namespace

OutputFile ListOutputFile(std::string directory) {
  return {std::move(directory), std::string(kListFileName), std::string(kTempFileName)};
}

OutputFile OutputFileForPath(const std::string& path) {
  OutputFile file;
  const std::size_t slash = path.find_last_of(kPathDelimiters);
  if (slash == std::string::npos) {
    file.name = path;
  } else {
    // A root ("/", "C:\\") keeps its delimiter.
    file.directory = path.substr(0, slash);
    if (file.directory.empty() || file.directory.back() == ':') file.directory = path.substr(0, slash + 1);
    file.name = path.substr(slash + 1);
  }
  file.temp_name = file.name + ".$$$";
  return file;
}

BlockWriter::BlockWriter(FileOps& files, int fd, std::string shown)
    : files_(files), fd_(fd), shown_(std::move(shown)) {
  block_.reserve(kBlockSize + kMaxListLine + 2);
}

void BlockWriter::WriteBlock() {
  std::string_view bytes = block_;
  while (!bytes.empty()) {
    ssize_t written = files_.Write(fd_, bytes.data(), bytes.size());
    if (written < 0) Fail("writing", shown_);
    // Storing nothing is how a full disk shows itself without an errno.
    if (written == 0) FailFileOperation(kShortWrite, "writing", shown_);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  block_.clear();
}

void ReplaceOutputFile(FileOps& files, const OutputFile& file, const OutputProducer& produce) {
  const SignalEndsHeld held;
  // Everything happens relative to one descriptor of the directory, which
  // O_RDONLY (not O_PATH) keeps usable for the final fsync.
  const char* path = file.directory.empty() ? "." : file.directory.c_str();
  FileDescriptor dir(files, files.OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.Valid()) Fail("opening the directory of", file.name);

  // O_EXCL makes sure that the file written is one this run created. A stale
  // copy (or a link planted in its place) is removed only when one stands
  // there, so a directory where nothing can be created reports the creation.
  const char* temp_name = file.temp_name.c_str();
  constexpr int kCreate = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_WRONLY;
  int fd = files.OpenAt(dir.Fd(), temp_name, kCreate, 0644);
  if (fd < 0 && errno == EEXIST) {
    if (files.UnlinkAt(dir.Fd(), temp_name, 0) != 0 && errno != ENOENT) Fail("deleting", file.temp_name);
    fd = files.OpenAt(dir.Fd(), temp_name, kCreate, 0644);
  }
  if (fd < 0) Fail("creating", file.temp_name);

  TemporaryFile temp(files, dir.Fd(), fd, file.temp_name);
  BlockWriter writer(files, fd, file.temp_name);
  produce(writer);
  writer.Finish();
  if (files.FSync(fd) != 0) Fail("flushing", file.temp_name);
  if (temp.File().Close() != 0) Fail("closing", file.temp_name);
  // renameat replaces a link in the output's place instead of writing through it.
  if (files.RenameAt(dir.Fd(), temp_name, dir.Fd(), file.name.c_str()) != 0) Fail("renaming", file.temp_name);
  temp.Renamed();
  if (files.FSync(dir.Fd()) != 0) Fail("flushing the directory of", file.name);
}

void WriteStandardOutput(FileOps& files, const OutputProducer& produce) {
  BlockWriter writer(files, kStandardOutput, "standard output");
  produce(writer);
  writer.Finish();
}

}  // namespace qb
