#include "dupelist/list_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "dupelist/list_line.h"
#include "platform/file_descriptor.h"
#include "platform/file_ops.h"
#include "platform/hold_point.h"
#include "platform/native_path.h"
#include "platform/run_end.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/tasks.h"
#include "text/program_texts.h"

namespace qb {

// The temporary file from its creation until it has been renamed: any earlier
// end removes it, so a failed write-out leaves nothing but the previous file.
// It is removed while its lock is still held, so that the name it frees is
// never another run's file.
class TemporaryFile {
 public:
  TemporaryFile(FileOps& files, int dir_fd, int fd, const std::string& name)
      : files_(files), dir_fd_(dir_fd), file_(files, fd), lock_(files, -1), name_(name) {}
  ~TemporaryFile() {
    if (!renamed_) files_.UnlinkAt(dir_fd_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  FileDescriptor& File() { return file_; }
  // Keeps the lock on a second descriptor, so that the first can be closed
  // and checked before the rename.
  bool HoldLock() {
    lock_ = FileDescriptor(files_, files_.Duplicate(file_.Fd()));
    return lock_.Valid();
  }
  void Renamed() { renamed_ = true; }
  // The descriptor, no longer looked after.
  int Release() {
    renamed_ = true;
    return file_.Release();
  }

 private:
  FileOps& files_;
  int dir_fd_;
  FileDescriptor file_;
  FileDescriptor lock_;
  const std::string& name_;
  bool renamed_ = false;
};

namespace {

[[noreturn]] void Fail(std::string_view operation, const std::string& file) {
  FailFileOperation(ErrorCode(errno), operation, file);
}

// How long a run waits for another run's temporary file to go, and how often
// it looks.
constexpr auto kOtherRunWait = std::chrono::seconds(5);
constexpr auto kOtherRunPoll = std::chrono::milliseconds(10);

// Whether the temporary file's name in `dir` is still the file open as `fd`;
// a failure to tell ends the run as a failure of `operation`.
bool NamesFile(FileOps& files, int dir, const OutputFile& file, int fd, std::string_view operation) {
  struct stat named {};
  struct stat open {};
  if (files.FStat(fd, &open) != 0) Fail(operation, file.temp_name);
  if (files.StatAt(dir, file.temp_name.c_str(), &named, false) != 0) {
    if (errno == ENOENT) return false;
    Fail(operation, file.temp_name);
  }
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the file in the temporary file's place unless a live run holds its
// lock. Gives false when one does.
bool RemoveStale(FileOps& files, int dir, const OutputFile& file) {
  const char* temp_name = file.temp_name.c_str();
  FileDescriptor other(files,
                       files.OpenAt(dir, temp_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (!other.Valid() && errno == ENOENT) return true;
  // A link planted there (ELOOP) is removed unopened.
  if (!other.Valid() && errno != ELOOP) Fail("deleting", file.temp_name);
  if (other.Valid()) {
    if (files.Lock(other.Fd(), false) != 0) {
      // A file system without locks leaves the removal as it was without them.
      if (errno == EWOULDBLOCK) {
        if (other.Close() != 0) Fail("deleting", file.temp_name);
        return false;
      }
    }
    // A file put in its place since it was opened is looked at anew.
    if (!NamesFile(files, dir, file, other.Fd(), "deleting")) {
      if (other.Close() != 0) Fail("deleting", file.temp_name);
      return true;
    }
  }
  // What stands there (a file no run holds, a planted link) is removed, its
  // lock held until it is gone.
  if (files.UnlinkAt(dir, temp_name, 0) != 0 && errno != ENOENT) Fail("deleting", file.temp_name);
  if (other.Close() != 0) Fail("deleting", file.temp_name);
  return true;
}

// Creates the temporary file and locks it. A run that took it for stale in the
// moment between its creation and its lock may have removed it; then it is
// made again.
int CreateLocked(FileOps& files, int dir, const OutputFile& file) {
  const char* temp_name = file.temp_name.c_str();
  // O_EXCL makes sure that the file written is one this run created.
  constexpr int kCreate = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_WRONLY;
  const auto deadline = std::chrono::steady_clock::now() + kOtherRunWait;
  for (;;) {
    const int fd = files.OpenAt(dir, temp_name, kCreate, 0644);
    if (fd >= 0) {
      // Until it is known to be this run's and locked, a failure removes the
      // file again.
      TemporaryFile created(files, dir, fd, file.temp_name);
      if (files.Lock(fd, true) != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL)
        Fail("creating", file.temp_name);
      if (NamesFile(files, dir, file, fd, "creating")) return created.Release();
      // Removed by another run: the name is no longer this run's to remove.
      created.Renamed();
      continue;
    }
    if (errno != EEXIST) Fail("creating", file.temp_name);
    // The stale copy is removed only when one stands there, so a directory
    // where nothing can be created reports the creation.
    if (RemoveStale(files, dir, file)) continue;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EEXIST;
      Fail("creating", file.temp_name);
    }
    std::this_thread::sleep_for(kOtherRunPoll);
  }
}

}  // namespace

OutputFile ListOutputFile(std::string directory) {
  OutputFile file;
  file.directory = std::move(directory);
  file.name = kListFileName;
  file.temp_name = kTempFileName;
  return file;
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

BlockWriter::BlockWriter(FileOps& files, int fd, std::string shown, bool stoppable)
    : files_(files),
      fd_(fd),
      shown_(std::move(shown)),
      stoppable_(stoppable),
      signals_before_(SignalsNoted()) {
  block_.reserve(kBlockSize + kMaxListLine + 2);
}

void BlockWriter::WriteBlock() {
  WriteBytes(block_);
  block_.clear();
}

void BlockWriter::WriteBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = stoppable_
                                ? files_.WriteUnlessStopped(fd_, bytes.data(), bytes.size(), signals_before_)
                                : files_.Write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      // The document is given up; the run ends as the signal asks.
      if (const int signal = TerminationPending(); signal != 0) EndRun(EndKind::Signal, 128 + signal);
      EndRun(EndKind::Break, 255);
    }
    if (written < 0) Fail("writing", shown_);
    // Storing nothing is how a full disk shows itself without an errno.
    if (written == 0) FailFileOperation(kShortWrite, "writing", shown_);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

PreparedFile::PreparedFile(FileOps& files, const OutputFile& file, const OutputProducer& produce)
    : files_(files), file_(file) {
  // Everything happens relative to one descriptor of the directory, which
  // O_RDONLY (not O_PATH) keeps usable for the final fsync.
  const char* path = file.directory.empty() ? "." : file.directory.c_str();
  dir_ = std::make_unique<FileDescriptor>(
      files, files.OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir_->Valid()) Fail("opening the directory of", file.name);

  // The temporary file is locked from its creation to its rename, so that a
  // run beside this one never takes it for stale.
  const int fd = CreateLocked(files, dir_->Fd(), file);
  temp_ = std::make_unique<TemporaryFile>(files, dir_->Fd(), fd, file.temp_name);
  BlockWriter writer(files, fd, file.temp_name);
  produce(writer);
  writer.Finish();
  if (files.FSync(fd) != 0) Fail("flushing", file.temp_name);
  if (!temp_->HoldLock()) Fail("closing", file.temp_name);
  if (temp_->File().Close() != 0) Fail("closing", file.temp_name);
}

// The temporary file goes (unless renamed) while the directory is still open.
PreparedFile::~PreparedFile() {
  temp_.reset();
}

void PreparedFile::Rename() {
  if (files_.RenameAt(dir_->Fd(), file_.temp_name.c_str(), dir_->Fd(), file_.name.c_str()) != 0)
    Fail("renaming", file_.temp_name);
  temp_->Renamed();
}

void PreparedFile::SyncDirectory() {
  if (files_.FSync(dir_->Fd()) != 0) Fail("flushing the directory of", file_.name);
}

void ReplaceOutputFile(FileOps& files, const OutputFile& file, const OutputProducer& produce) {
  const SignalEndsHeld held;
  PreparedFile prepared(files, file, produce);
  // A test build may hold the run here, with the new file complete beside the old.
  HoldPoint("replace", file.name);
  prepared.Rename();
  prepared.SyncDirectory();
}

namespace {

// A character device is opened, written and closed at each write-out; it is
// never replaced and never synced (/dev/null and terminals refuse fsync).
void WriteDevice(FileOps& files, const OutputFile& file, const OutputProducer& produce) {
  const SignalEndsHeld held;
  const char* path = file.directory.empty() ? "." : file.directory.c_str();
  FileDescriptor dir(files, files.OpenAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.Valid()) Fail("opening the directory of", file.name);
  FileDescriptor device(files, files.OpenAt(dir.Fd(), file.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0));
  if (!device.Valid()) Fail("opening", file.name);
  // What stands there now must still be the device that was checked.
  struct stat status {};
  if (files.FStat(device.Fd(), &status) != 0) Fail("opening", file.name);
  if (!S_ISCHR(status.st_mode)) {
    errno = EACCES;
    Fail("opening", file.name);
  }
  BlockWriter writer(files, device.Fd(), file.name);
  produce(writer);
  writer.Finish();
  if (device.Close() != 0) Fail("closing", file.name);
}

void WritePipe(FileOps& files, const OutputFile& file, const OutputProducer& produce) {
  // Made blocking when its place was checked; a descriptor of the program's
  // own keeps the flags the shell gave it (O_APPEND for >>).
  if (!file.pipe || !file.pipe->Valid()) return;
  BlockWriter writer(files, file.pipe->Fd(), file.name, true);
  produce(writer);
  writer.Finish();
  if (file.pipe->Close() != 0) Fail("closing", file.name);
}

}  // namespace

void WriteThrough(FileOps& files, const OutputFile& file, const OutputProducer& produce) {
  if (file.kind == OutputKind::Pipe) {
    WritePipe(files, file, produce);
  } else {
    WriteDevice(files, file, produce);
  }
}

bool WriteOutputFile(FileOps& files, const OutputFile& file, const OutputProducer& produce, bool last) {
  switch (file.kind) {
    case OutputKind::Replaced:
      ReplaceOutputFile(files, file, produce);
      return true;
    case OutputKind::Device:
      WriteDevice(files, file, produce);
      return true;
    case OutputKind::Pipe:
      if (!last) return false;
      WritePipe(files, file, produce);
      return true;
  }
  return false;
}

namespace {

// The lines a part of a list's text holds.
constexpr std::size_t kLinesAPart = 8192;

}  // namespace

void WriteLinesInParts(TaskTeam* team, std::size_t lines, const LinesText& make, BlockWriter& out) {
  const std::size_t parts = (lines + kLinesAPart - 1) / kLinesAPart;
  const auto make_part = [&](std::size_t part, std::string& text) {
    text.clear();
    make(part * kLinesAPart, std::min(lines, (part + 1) * kLinesAPart), text);
  };
  if (team == nullptr || team->Threads() == 1 || parts < 2) {
    std::string text;
    for (std::size_t part = 0; part < parts; ++part) {
      make_part(part, text);
      out.Append(text);
    }
    return;
  }
  // Waves of two parts a thread, so that the text held at once stays small
  // beside the list however long it is; one is made while the last is written.
  const std::size_t wave = 2 * std::size_t{team->Threads()};
  std::vector<std::string> texts[2] = {std::vector<std::string>(wave), std::vector<std::string>(wave)};
  Task task;
  // Declared after what its tasks use, so that it waits for them first.
  TasksAhead ahead(*team);
  const auto start = [&](std::size_t first, std::vector<std::string>& into) {
    task = [&make_part, &into, first](std::size_t k, unsigned) { make_part(first + k, into[k]); };
    ahead.Start(std::min(wave, parts - first), task);
  };
  start(0, texts[0]);
  for (std::size_t first = 0, made = 0; first < parts; first += wave, made ^= 1) {
    ahead.Join();
    if (first + wave < parts) start(first + wave, texts[made ^ 1]);
    for (std::size_t k = 0; k < std::min(wave, parts - first); ++k) out.Append(texts[made][k]);
  }
}

void WriteStandardOutput(FileOps& files, const OutputProducer& produce) {
  BlockWriter writer(files, kStandardOutput, "standard output", true);
  produce(writer);
  writer.Finish();
}

}  // namespace qb
