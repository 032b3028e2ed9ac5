// Atomic replacement of an output file: the bytes go to a fresh temporary file
// beside it, which is synced and renamed over the output, so a reader or a
// crash sees either the previous complete file or the new one, never a part.
// The list VESTORN.LST is written this way, and so are the JSON and CSV lists.
// The bytes go out through a BlockWriter, and the text of a long list is made
// in parts on a team's threads (WriteLinesInParts).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

class FileOps;
class FileDescriptor;
class TaskTeam;

// How an output is written, by what stands in its place (output_place.h).
enum class OutputKind : std::uint8_t {
  Replaced,  // nothing, a regular file or a link: replaced atomically
  Device,    // a character device: written through at every write-out
  Pipe,      // a FIFO with a reader, an open descriptor: written through once, at the end
};

// Where an output file goes: `name` in `directory`, written as `temp_name`
// there first. Report lines name the files as `name` and `temp_name`.
struct OutputFile {
  std::string directory = ".";
  std::string name;
  std::string temp_name;
  OutputKind kind = OutputKind::Replaced;
  // A FIFO's end, opened when its place was checked and held to the end, so
  // that its reader does not see the end of the stream first.
  std::shared_ptr<FileDescriptor> pipe;
};

// VESTORN.LST through VESTORN.$$$ in `directory`.
OutputFile ListOutputFile(std::string directory);
// The file a command line names: its directory (the current one when the path
// has none) and name, with the name + ".$$$" beside it as the temporary file.
OutputFile OutputFileForPath(const std::string& path);

// Output gathered into large blocks, so that a long file costs few write
// calls. A failed write ends the run through FailFileOperation, naming `shown`.
class BlockWriter {
 public:
  // `stoppable`: a signal that ends the run ends a write blocked by a reader
  // that does not read (standard output, a FIFO).
  BlockWriter(FileOps& files, int fd, std::string shown, bool stoppable = false);
  void Append(std::string_view bytes) {
    // The output goes out in whole blocks, and what is left of a block's
    // worth or more as it is, without copying.
    if (!block_.empty() && block_.size() + bytes.size() >= kBlockSize) {
      const std::size_t taken = kBlockSize - block_.size();
      block_.append(bytes.substr(0, taken));
      WriteBlock();
      bytes.remove_prefix(taken);
    }
    if (bytes.size() >= kBlockSize) {
      WriteBytes(bytes);
      return;
    }
    block_.append(bytes);
    if (block_.size() >= kBlockSize) WriteBlock();
  }
  void Append(char c) {
    block_.push_back(c);
    if (block_.size() >= kBlockSize) WriteBlock();
  }
  // Writes what is still held.
  void Finish() { WriteBlock(); }

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  void WriteBlock();
  void WriteBytes(std::string_view bytes);

  FileOps& files_;
  int fd_;
  std::string shown_;
  bool stoppable_;
  unsigned signals_before_;
  std::string block_;
};

using OutputProducer = std::function<void(BlockWriter&)>;

// Appends the text of lines [first, end) of a list to `text`.
using LinesText = std::function<void(std::size_t first, std::size_t end, std::string& text)>;
// Writes the text of `lines` lines to `out`, made a part of many lines at a
// time: on `team`'s threads when one is given and the list is long, the next
// parts being made while these are written; else on this thread, part by part.
void WriteLinesInParts(TaskTeam* team, std::size_t lines, const LinesText& make, BlockWriter& out);

class TemporaryFile;

// The first half of a replacement: what `produce` appends, in `file`'s
// temporary file, synced and closed, its lock still held. Until Rename, the
// output stands as it was; a PreparedFile dropped before it removes its
// temporary file. A failure ends the run through FailFileOperation. While
// another run holds the temporary file, this waits a few seconds for it to be
// renamed away.
class PreparedFile {
 public:
  PreparedFile(FileOps& files, const OutputFile& file, const OutputProducer& produce);
  ~PreparedFile();
  PreparedFile(const PreparedFile&) = delete;
  PreparedFile& operator=(const PreparedFile&) = delete;

  // Gives the temporary file the output's name; renameat replaces a link in
  // that place instead of writing through it.
  void Rename();
  // Syncs the directory, so that the rename outlasts a crash.
  void SyncDirectory();

 private:
  FileOps& files_;
  const OutputFile& file_;
  std::unique_ptr<FileDescriptor> dir_;
  std::unique_ptr<TemporaryFile> temp_;
};

// Writes what `produce` appends as `file`. A failure ends the run through
// FailFileOperation and leaves the previous file and no temporary file behind.
void ReplaceOutputFile(FileOps& files, const OutputFile& file, const OutputProducer& produce);
// Writes what `produce` appends through the device or FIFO `file` stands for.
void WriteThrough(FileOps& files, const OutputFile& file, const OutputProducer& produce);
// Writes `file` as its kind asks: replaced, written through a device, or, at
// the `last` write-out of the run only, written into a FIFO. Gives whether it
// was written.
bool WriteOutputFile(FileOps& files, const OutputFile& file, const OutputProducer& produce, bool last);
// Writes what `produce` appends to standard output ("standard output" in a
// report line).
void WriteStandardOutput(FileOps& files, const OutputProducer& produce);

}  // namespace qb
