// Arbitrary bytes as a whole RA installation: the input is carved into
// CONFIG.RA, FILES.RA, index files and a switch string (run_input.h), written
// into a scratch directory, and the whole run sequence runs in process. Every
// run must end in one of its documented ways, and the list it leaves must read
// back. Where the installation is one the plain model in reference_run.h
// covers, the program must also end the same way and leave the same list.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "fuzz_check.h"
#include "list_check.h"
#include "platform/file_ops.h"
#include "radata/records.h"
#include "recording_backend.h"
#include "reference_run.h"
#include "run/options.h"
#include "run/run.h"
#include "run/run_state.h"
#include "run_input.h"
#include "screen/screen_platform.h"

namespace fs = std::filesystem;

namespace qb::fuzz {
namespace {

// Reads chunks, each a three-byte header (tag in the low three bits of the first byte, then a
// little-endian 16-bit length) and its payload, until the input or kMaxChunks runs out. A length
// past the end is cut to what is left and missing length bytes count as zero, so any input carves
// into some installation. When two chunks set the same thing the later one replaces the earlier;
// index files do so area by area.
Installation Carve(const std::uint8_t* data, std::size_t size) {
  Installation installation;
  std::size_t at = 0;
  for (std::size_t chunk = 0; chunk < kMaxChunks && at < size; ++chunk) {
    const Tag tag = static_cast<Tag>(data[at] & 7);
    std::size_t length = 0;
    if (at + 1 < size) length = data[at + 1];
    if (at + 2 < size) length |= static_cast<std::size_t>(data[at + 2]) << 8;
    // A header cut short would otherwise put at past the end, and size - at on the next line would
    // wrap round to a huge length.
    at = std::min(size, at + 3);
    length = std::min(length, size - at);
    const std::string payload(reinterpret_cast<const char*>(data + at), length);
    at += length;
    switch (tag) {
      case Tag::ConfigRaw:
        installation.has_config = true;
        installation.config = payload.substr(0, kMaxConfigBytes);
        break;
      case Tag::ConfigPath: {
        installation.has_config = true;
        installation.config = std::string(kConfigRecordSize, '\0');
        // The path is stored behind a single length byte, so 255 characters are the most it can
        // have.
        const std::string path = payload.substr(0, 255);
        installation.config[kConfigFileDbOffset] = static_cast<char>(path.size());
        installation.config.replace(kConfigFileDbOffset + 1, path.size(), path);
        break;
      }
      case Tag::AreasRaw:
        installation.has_areas = true;
        installation.areas = payload.substr(0, kMaxAreaFileBytes);
        break;
      case Tag::AreaNames: {
        installation.has_areas = true;
        installation.areas.clear();
        // An empty name becomes a record of zero bytes: an unused slot, which still takes up an
        // area number.
        for (const std::string& name : SplitOnNul(payload)) {
          if (installation.areas.size() >= kMaxAreas * kAreaRecordSize) break;
          std::string record(kAreaRecordSize, '\0');
          const std::string stored = name.substr(0, kAreaRecordSize - 5);
          record[kAreaNameOffset] = static_cast<char>(stored.size());
          record.replace(kAreaNameOffset + 1, stored.size(), stored);
          installation.areas += record;
        }
        break;
      }
      case Tag::IndexRaw:
      case Tag::IndexNames: {
        if (payload.empty()) break;
        // The first payload byte picks the area, from 1 to kMaxAreas + 1, so an index file can
        // also turn up for a number just past the most areas that AreaNames builds.
        const std::uint32_t area = static_cast<std::uint8_t>(payload[0]) % (kMaxAreas + 1) + 1;
        std::string bytes;
        if (tag == Tag::IndexRaw) {
          bytes = payload.substr(1, kMaxIndexBytes);
        } else {
          for (const std::string& name : SplitOnNul(payload.substr(1))) {
            // Tested before a record is added, so the last one may carry the file past the bound
            // by less than one record.
            if (bytes.size() >= kMaxIndexBytes) break;
            std::string record(kIndexRecordSize, '\0');
            const std::string stored = name.substr(0, kIndexRecordSize - 1);
            record[0] = static_cast<char>(stored.size());
            record.replace(1, stored.size(), stored);
            bytes += record;
          }
        }
        installation.indexes[area] = bytes;
        break;
      }
      case Tag::Switches:
        installation.has_switches = true;
        installation.switches = payload.substr(0, kMaxSwitchBytes);
        break;
      case Tag::Flags:
        installation.lower_case = !payload.empty() && (payload[0] & 1) != 0;
        installation.keys.clear();
        // Bit 1 asks for typed keys and needs the second byte: that many 'A's, modulo 64, then
        // ESC. The bytes 02 28 give forty 'A's and an ESC. The key list is therefore either empty
        // or ends in ESC, which CheckRun relies on.
        if (payload.size() >= 2 && (payload[0] & 2) != 0) {
          installation.keys.assign(static_cast<std::uint8_t>(payload[1]) % 64, 'A');
          installation.keys.push_back(27);
        }
        break;
    }
  }
  return installation;
}

// One scratch directory for the whole process, emptied before every run and
// removed at exit. On tmpfs where there is one: each run fsyncs its list.
// Held through a pointer so that it outlives the exit handler that removes it.
const std::string& ScratchDirectory() {
  // The initialiser runs on the first call alone; later calls, the exit handler's among them, get
  // the same path back.
  static const std::string* directory = [] {
    std::string base = "/tmp";
    if (access("/dev/shm", W_OK) == 0) {
      base = "/dev/shm";
    } else if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
      base = tmp;
    }
    auto* made = new std::string(base + "/qb-fuzz-XXXXXX");
    // mkdtemp writes the name it chose over the X's in place, so made holds the real path from
    // here on.
    if (mkdtemp(made->data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchDirectory(), ignored);
    });
    return made;
  }();
  return *directory;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty file and one that cannot be opened both give an empty string, so a caller that cares
// must test for existence first, as CheckRun does.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Removes what is in the directory but not the directory itself, whose path stays the same for the
// whole process. A file whose has_ flag is off is not written at all, which is a different case
// from an empty file. The index directory is made even when nothing goes into it. Area 3 lands in
// Idx/FDB3.Idx, or in idx/fdb3.idx with lower_case set.
void WriteInstallation(const Installation& installation, const fs::path& directory) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    fs::remove_all(entry.path(), ignored);
  if (installation.has_config) WriteBytes(directory / "CONFIG.RA", installation.config);
  if (installation.has_areas) WriteBytes(directory / "FILES.RA", installation.areas);
  const fs::path index_directory = directory / (installation.lower_case ? "idx" : "Idx");
  fs::create_directory(index_directory);
  for (const auto& [area, bytes] : installation.indexes) {
    const std::string name = "FDB" + std::to_string(area) + ".Idx";
    WriteBytes(index_directory / (installation.lower_case ? "fdb" + std::to_string(area) + ".idx" : name),
               bytes);
  }
}

// The names the index files hold, as the record layout gives them.
std::set<std::string> IndexNames(const Installation& installation) {
  std::set<std::string> names;
  for (const auto& [area, bytes] : installation.indexes) {
    const std::span<const std::uint8_t> records(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size());
    ForEachIndexName(records, [&](std::string_view stored) {
      std::string name(stored);
      // The list shows CR, LF and Ctrl-Z in a name as '?'.
      for (char& c : name)
        if (c == '\r' || c == '\n' || c == '\x1a') c = '?';
      names.insert(name);
    });
  }
  return names;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The first line where the list on disk and the model's lines part.
std::string FirstDifference(const std::string& list, const std::vector<std::string>& expected) {
  std::vector<std::string> got;
  // Text after the last CR LF counts as a line of its own; at then steps past the end, which ends
  // the loop.
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find("\r\n", at);
    if (end == std::string::npos) end = list.size();
    got.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    const std::string a = i < got.size() ? Escaped(got[i]) : "(none)";
    const std::string b = i < expected.size() ? Escaped(expected[i]) : "(none)";
    if (a != b) return "line " + std::to_string(i + 1) + ": \"" + a + "\", model \"" + b + "\"";
  }
  // Reached when all lines agree though the texts differ, as when the list lacks its final CR LF.
  return "line ends";
}

int g_home = -1;  // the directory the fuzzer started in

// Does nothing until the first input has opened g_home. It is also installed as g_before_abort,
// since a check can fail while the process is still inside the scratch directory.
void GoHome() {
  if (g_home >= 0 && fchdir(g_home) != 0) std::perror("fchdir");
}

// Runs the program once on the installation and checks it in two stages: first the rules that hold
// for any input (exit status, report line, shape of the list), then, for boards the model covers,
// equality with the model's result.
void CheckRun(const Installation& installation) {
  const fs::path directory = ScratchDirectory();
  WriteInstallation(installation, directory);

  const std::string ra = "RA=" + directory.string();
  // Holds a pointer into ra, so both must stay alive until the run is over.
  const char* environment[] = {ra.c_str(), nullptr};
  // Shared with the backend, which moves into platform below; this copy of the pointer is how the
  // typed keys go in and the console text comes out.
  auto recording = std::make_shared<testing::Recording>();
  recording->keys.assign(installation.keys.begin(), installation.keys.end());
  auto backend = std::make_unique<testing::RecordingBackend>(recording);
  backend->SetInteractive(false);
  ScreenPlatform platform(std::move(backend));
  RunState state;
  state.Environment = environment;
  state.ListFile.directory = directory.string();
  DupeList dupes;

  char* report_text = nullptr;
  std::size_t report_size = 0;
  std::FILE* report = open_memstream(&report_text, &report_size);
  std::vector<std::string> arguments;
  if (installation.has_switches) arguments.push_back(installation.switches);
  // Relative index paths are taken from the current directory, so the run
  // happens inside the scratch directory.
  FUZZ_CHECK(chdir(directory.c_str()) == 0, std::strerror(errno));
  const int status = RunProgram(state, {SystemFileOps(), platform, dupes}, arguments, report);
  // Back home before any check on the outcome, so that a failure below is reported from the
  // starting directory.
  GoHome();
  // open_memstream sets the text and size reliably only on a flush or close, so the stream is
  // closed before they are read. The buffer belongs to the caller and is freed once copied.
  std::fclose(report);
  const std::string report_line(report_text, report_size);
  std::free(report_text);

  const std::string& console = recording->console_text;
  const bool listed = fs::exists(directory / "VESTORN.LST");
  const std::string list = listed ? ReadBytes(directory / "VESTORN.LST") : std::string();
  FUZZ_CHECK(!fs::exists(directory / "VESTORN.$$$"), "VESTORN.$$$ left behind");

  // ESC, when typed, is taken at some key poll (how soon depends on the
  // clock): status 0, no footer and the abort message on the screen.
  const bool escaped = status == 0 && !dupes.Finished;
  if (escaped) {
    // Carve ends each non-empty key list with ESC, so having keys at all means that ESC was among
    // them.
    FUZZ_CHECK(!installation.keys.empty(), "status 0 without a finished list, and no ESC typed");
    // The message is 23 characters long, counting the leading \xFE, hence columns 1 to 23.
    std::string row19;
    for (int column = 1; column <= 23; ++column)
      row19 += static_cast<char>(platform.Screen().At(19, column).character);
    FUZZ_CHECK(row19 == "\xFE Aborted From Keyboard", "no abort message after ESC: " + Escaped(row19));
  }

  // The documented ends: normal (0, list finished), ESC (0, not finished),
  // "Cannot Open " (1), or a report line whose code is the status.
  if (status == 0) {
    FUZZ_CHECK(report_line.empty(), Escaped(report_line));
  } else if (status == 1) {
    FUZZ_CHECK(report_line.empty(), Escaped(report_line));
    FUZZ_CHECK(console.find("Cannot Open ") != std::string::npos, console);
  } else {
    // Filled in before the status is range-checked, so it has to hold any int: at most 29
    // characters and the NUL. Status 100 gives "Runtime error 100 at ".
    char expected[32];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at ", status);
    FUZZ_CHECK(status > 1 && status < 256, std::to_string(status));
    FUZZ_CHECK(report_line.rfind(expected, 0) == 0, Escaped(report_line));
    FUZZ_CHECK(report_line.size() > 3 && report_line.compare(report_line.size() - 2, 2, ".\n") == 0,
               Escaped(report_line));
  }

  // Names as the list spells them; each ParseList call below is given this set.
  const std::set<std::string> names = IndexNames(installation);
  if (listed) {
    FUZZ_CHECK(list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") == 0,
               "list does not end in CR LF");
    {
      testing::ParsedList parsed;
      const std::string problem = testing::ParseList(list, parsed, &names);
      FUZZ_CHECK(problem.empty(), problem);
      // A normal end after a skipped area exits 1, its list finished.
      const bool normal_end = (status == 0 && !escaped) || (status == 1 && dupes.Finished);
      // The footer must be there exactly when the run came to a normal end, so a run broken off by
      // ESC or an error has to leave a list without one.
      FUZZ_CHECK(parsed.has_footer == normal_end, "footer after an early end, or none after a normal one");
      if (parsed.has_footer) {
        FUZZ_CHECK(parsed.tally == dupes.DupCount, std::to_string(parsed.tally));
        // A match on a line with no room left is counted but adds no field, so with a full line
        // the tally may exceed the fields; otherwise the two must be equal.
        if (parsed.AnyFull()) {
          FUZZ_CHECK(parsed.tally >= parsed.FieldCount(), std::to_string(parsed.FieldCount()));
        } else {
          FUZZ_CHECK(parsed.tally == parsed.FieldCount(), std::to_string(parsed.FieldCount()));
        }
      }
    }
  } else {
    FUZZ_CHECK(status != 0, "status 0 without a list");
  }

  // The model covers boards whose index directory is ./Idx.
  const bool modelled = installation.has_config && installation.config.size() >= kConfigRecordSize &&
                        installation.config[kConfigFileDbOffset] == '\0';
  // These two cases need no model: no CONFIG.RA ends with 1, a short one with 100, and both stop
  // before a list is created.
  if (!installation.has_config || installation.config.size() < kConfigRecordSize) {
    FUZZ_CHECK(status == (installation.has_config ? 100 : 1), std::to_string(status));
    FUZZ_CHECK(!listed, "a list without CONFIG.RA read");
  }
  if (!modelled) return;
  ScanSettings options;
  // The switches are read with ParseOptions from run/options.h, not by a second parser, so the
  // model starts from settings already parsed.
  ParseOptions(options, SplitCommandTail(JoinArguments(arguments)));
  // The model keeps references to the areas and indexes, so installation must outlive it. Whether
  // FILES.RA exists is passed to Run separately, because an empty string alone could also mean an
  // empty file.
  ReferenceRun model(installation.areas, installation.indexes, options.SingleArea, options.IgnoreExtensions);
  const ReferenceResult expected = model.Run(installation.has_areas);
  // Where ESC takes effect varies from run to run, so neither the status nor the full text can be
  // compared; the list only has to match some earlier state of the model's.
  if (escaped) {
    // The list as of the abort is one the model's run passed through.
    testing::ParsedList got, model_list;
    FUZZ_CHECK(testing::ParseList(list, got, &names).empty(), "list after ESC");
    FUZZ_CHECK(testing::ParseList(Joined(expected.lines), model_list, &names).empty(), "the model's list");
    const std::string problem = testing::IsEarlierStateOf(got, model_list);
    FUZZ_CHECK(problem.empty(), problem);
    return;
  }
  // A normal end still gives 1 if an area was skipped for want of its index file. A Failure passes
  // its own code on, such as 100 for a partial record.
  const int expected_status = expected.end == ReferenceEnd::Normal ? (expected.cannot_open_lines != 0 ? 1 : 0)
                              : expected.end == ReferenceEnd::CannotOpen ? 1
                                                                         : expected.code;
  FUZZ_CHECK(status == expected_status, "status " + std::to_string(status) + ", model " +
                                            std::to_string(expected_status) + "; " + report_line);
  FUZZ_CHECK(list == Joined(expected.lines),
             "list differs from the model's: " + FirstDifference(list, expected.lines));
  // The model counts one line for each skipped area and one for a fatal open, and the console must
  // show just as many.
  std::size_t cannot_open = 0;
  for (std::size_t at = console.find("Cannot Open "); at != std::string::npos;
       at = console.find("Cannot Open ", at + 1))
    ++cannot_open;
  FUZZ_CHECK(cannot_open == static_cast<std::size_t>(expected.cannot_open_lines), console);
}

}  // namespace
}  // namespace qb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Returning -1 tells libFuzzer to keep the input out of the corpus.
  if (size > qb::fuzz::kMaxInput) return -1;
  if (qb::fuzz::g_home < 0) {
    // Opened once, before the first run changes directory, and kept open for the life of the
    // process.
    qb::fuzz::g_home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    qb::fuzz::g_before_abort = qb::fuzz::GoHome;
  }
  qb::fuzz::CheckRun(qb::fuzz::Carve(data, size));
  return 0;
}
