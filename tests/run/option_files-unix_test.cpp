// The files that --exclude-from, --dosbox-conf and --since name are read up
// to a bound, and a FIFO or a pipe never holds the run: one without a writer
// is refused at once, one with a writer is read as it comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "dupelist/earlier_names.h"
#include "file_helpers.h"
#include "platform/file_descriptor.h"
#include "platform/file_ops.h"
#include "run/long_options.h"

namespace qb::testing {
namespace {

using board::TempDir;

struct OptionFile {
  const char* option;
  std::size_t bound;
  std::vector<std::string> also;  // what the option needs beside it
};

const OptionFile kOptionFiles[] = {
    {"--exclude-from", kPatternFileBound, {}},
    {"--dosbox-conf", kDosboxConfBound, {}},
    {"--since", kSinceListBound, {"--summary"}},
};

std::string ErrorOf(const OptionFile& file, const std::string& path) {
  std::vector<std::string> arguments = file.also;
  arguments.push_back(std::string(file.option) + "=" + path);
  CommandLine command_line = TakeLongOptions(arguments);
  EXPECT_EQ(command_line.error, "");
  ReadOptionFiles(SystemFileOps(), command_line);
  EXPECT_EQ(command_line.status, 0);
  return command_line.error;
}

// A file of `size` bytes that takes no room on disk.
void WriteSparse(const std::string& path, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);
}

std::string SizeText(std::size_t bound) {
  return std::to_string(bound >> 20) + " MiB";
}

TEST(OptionFiles, AFileBeyondTheBoundIsRefusedWithItsSize) {
  TempDir dir;
  for (const OptionFile& file : kOptionFiles) {
    SCOPED_TRACE(file.option);
    const std::string larger = " is larger than " + SizeText(file.bound);
    // A device without end is read up to the bound and a byte, no further.
    EXPECT_EQ(ErrorOf(file, "/dev/zero"), std::string(file.option) + ": '/dev/zero'" + larger);
    const std::string big = dir / "big";
    WriteSparse(big, file.bound + 1);
    EXPECT_EQ(ErrorOf(file, big), std::string(file.option) + ": '" + big + "'" + larger);
  }
  // The bound itself is allowed.
  const std::string conf = dir / "dosbox.conf";
  WriteSparse(conf, kDosboxConfBound);
  EXPECT_EQ(ErrorOf(kOptionFiles[1], conf), "");
}

TEST(OptionFiles, ANamedFifoWithoutAWriterIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const OptionFile& file : kOptionFiles) {
    SCOPED_TRACE(file.option);
    EXPECT_EQ(ErrorOf(file, fifo),
              std::string(file.option) + ": cannot read '" + fifo + "': Is a FIFO that no process writes");
  }
}

// More patterns than a pipe holds: the writer's last write returns only once
// the reader has taken most of them, so the reader has the FIFO open when the
// writer closes it.
TEST(OptionFiles, AFifoOrAPipeWithAWriterIsReadAsItComes) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string patterns;
  const int count = 100000;
  for (int k = 0; k < count; ++k) patterns += "N" + std::to_string(k) + ".ZIP\n";
  // Opened for reading and writing, the FIFO has its writer before the reader
  // comes; the writing starts once the reader may be waiting for it.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::thread write([&] {
    for (std::size_t at = 0; at < patterns.size();) {
      const ssize_t put = ::write(writer, patterns.data() + at, patterns.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    close(writer);
  });
  CommandLine named = TakeLongOptions({"--exclude-from=" + fifo});
  ReadOptionFiles(SystemFileOps(), named);
  write.join();
  EXPECT_EQ(named.error, "");
  EXPECT_EQ(named.options.excludes.size(), static_cast<std::size_t>(count));

  // An anonymous pipe, as <(...) gives one; its writer gone, it is read to
  // its end, which may come before any byte.
  for (const std::string content : {"A.ZIP\nB.ZIP\n", ""}) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(ends[1]);
    CommandLine anonymous = TakeLongOptions({"--exclude-from=/dev/fd/" + std::to_string(ends[0])});
    ReadOptionFiles(SystemFileOps(), anonymous);
    close(ends[0]);
    EXPECT_EQ(anonymous.error, "") << content;
    EXPECT_EQ(anonymous.options.excludes.size(), content.empty() ? 0u : 2u);
  }
}

// A list that names standard output goes there as "-" does; another
// descriptor is written through a copy of it, never replaced.
TEST(OptionFiles, OutputsThatNameADescriptorAreWrittenThroughIt) {
  CommandLine standard = TakeLongOptions({"--json=/dev/stdout", "--csv=/dev/fd/1"});
  ReadOptionFiles(SystemFileOps(), standard);
  EXPECT_EQ(standard.error, "--json and --csv cannot both go to standard output");
  standard = TakeLongOptions({"--list=/dev/stdout", "--csv=/proc/self/fd/1"});
  ReadOptionFiles(SystemFileOps(), standard);
  EXPECT_EQ(standard.error, "--csv: '/proc/self/fd/1' is also the --list file");
  standard = TakeLongOptions({"--json=/dev/fd/1"});
  ReadOptionFiles(SystemFileOps(), standard);
  EXPECT_EQ(standard.error, "");
  EXPECT_EQ(standard.options.json, "-");

  TempDir dir;
  board::WriteFile(dir / "held", "as it was");
  const int fd = open((dir / "held").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(symlink(("/dev/fd/" + std::to_string(fd)).c_str(), (dir / "link").c_str()), 0);
  for (const std::string& path : {"/dev/fd/" + std::to_string(fd), dir / "link"}) {
    CommandLine through = TakeLongOptions({"--json=" + path});
    ReadOptionFiles(SystemFileOps(), through);
    EXPECT_EQ(through.error, "") << path;
    EXPECT_EQ(through.outputs.json.kind, OutputKind::Pipe) << path;
    ASSERT_TRUE(through.outputs.json.pipe) << path;
    EXPECT_NE(through.outputs.json.pipe->Fd(), fd);
  }
  close(fd);
  EXPECT_EQ(board::ReadFile(dir / "held"), "as it was");
}

}  // namespace
}  // namespace qb::testing
