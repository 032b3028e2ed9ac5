// Runs the Linux build in process on the board that RA names, with keys typed
// ahead, and compares its final screen with the one the DOS test build left
// in a file: 80 x 25 cells of a character and an attribute byte, row by row,
// then the cursor's row and column counted from 0.
//
//   dos_screen_of_run DOS_SCREEN KEYS [ARGUMENT...]
//
// KEYS are the key codes the run finds waiting, comma-separated (an extended
// key as 0 and its scan code), or "-" for none. The list goes to the current
// directory; the Linux screen is written beside DOS_SCREEN with ".linux" added
// and the run's exit status with ".status". The caller maps drive C: to a
// directory named "C:" so that the paths on the screen are as long as on DOS;
// a '\' of the DOS screen then matches a '/' of the Linux one in the same
// cell. Prints every row that differs and exits with 1 when any does.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "platform/file_ops.h"
#include "recording_backend.h"
#include "run/long_options.h"
#include "run/run.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"

extern char** environ;

namespace {

constexpr std::size_t kCellBytes = qb::kScreenColumns * qb::kScreenRows * 2;

// A second passes at every look, so the platform reads the keys at every look
// it makes, and the keys typed ahead are all waiting from the first poll on:
// one is taken after each index entry, on call counts alone, as on DOS.
qb::ScreenPlatform::Clock::time_point SteppingClock() {
  static std::int64_t seconds = 0;
  return qb::ScreenPlatform::Clock::time_point(std::chrono::seconds(++seconds));
}

std::deque<int> KeysOf(const std::string& text) {
  std::deque<int> keys;
  if (text == "-") return keys;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    keys.push_back(std::stoi(text.substr(start, end - start)));
    start = end + 1;
  }
  return keys;
}

std::string ImageOf(const qb::VirtualScreen& screen) {
  std::string image;
  for (const qb::Cell& cell : screen.AllCells()) {
    image += static_cast<char>(cell.character);
    image += static_cast<char>(cell.attribute);
  }
  image += static_cast<char>(screen.CursorRow() - 1);
  image += static_cast<char>(screen.CursorColumn() - 1);
  return image;
}

// One row as its characters (control bytes as '.') and then its attributes.
void PrintRow(const char* who, const std::string& image, int row) {
  std::string characters, attributes;
  for (int column = 0; column < qb::kScreenColumns; ++column) {
    const auto character = static_cast<unsigned char>(image[(row * qb::kScreenColumns + column) * 2]);
    const auto attribute = static_cast<unsigned char>(image[(row * qb::kScreenColumns + column) * 2 + 1]);
    characters += character >= 0x20 && character < 0x7F ? static_cast<char>(character) : '.';
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", attribute);
    attributes += hex;
  }
  std::printf("  %-5s row %2d |%s|\n  %-5s attr   %s\n", who, row + 1, characters.c_str(), who,
              attributes.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DOS_SCREEN KEYS [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const std::string dos_file = argv[1];
  std::ifstream dos_in(dos_file, std::ios::binary);
  const std::string dos_image{std::istreambuf_iterator<char>(dos_in), std::istreambuf_iterator<char>()};

  auto recording = std::make_shared<qb::testing::Recording>();
  recording->keys = KeysOf(argv[2]);
  qb::ScreenPlatform platform(std::make_unique<qb::testing::RecordingBackend>(recording));
  platform.SetClock(SteppingClock);
  qb::CommandLine command_line = qb::TakeLongOptions(std::vector<std::string>(argv + 3, argv + argc));
  qb::ReadOptionFiles(qb::SystemFileOps(), command_line, environ);
  if (qb::EndsBeforeRun(command_line)) return qb::AnswerCommandLine(command_line, stdout, stderr);
  qb::RunState state;
  state.Environment = environ;
  qb::ApplyLongOptions(command_line.options, state);
  qb::ApplyOutputPlaces(command_line, state);
  qb::DupeList list;
  std::FILE* report = std::fopen("/dev/null", "w");
  const int status = qb::RunProgram(state, {qb::SystemFileOps(), platform, list}, command_line.dos_arguments,
                                    report, report);
  std::fclose(report);
  std::ofstream(dos_file + ".status") << status << '\n';

  const std::string linux_image = ImageOf(platform.Screen());
  std::ofstream(dos_file + ".linux", std::ios::binary) << linux_image;
  if (dos_image.size() != kCellBytes + 2) {
    std::printf("%s: %zu bytes, not %zu\n", dos_file.c_str(), dos_image.size(), kCellBytes + 2);
    return 1;
  }
  const auto same_cell = [&](std::size_t offset) {
    const char dos = dos_image[offset], host = linux_image[offset];
    return (dos == host || (dos == '\\' && host == '/')) && dos_image[offset + 1] == linux_image[offset + 1];
  };
  bool same = true;
  for (int row = 0; row < qb::kScreenRows; ++row) {
    bool same_row = true;
    for (int column = 0; column < qb::kScreenColumns; ++column)
      same_row = same_row && same_cell(static_cast<std::size_t>(row * qb::kScreenColumns + column) * 2);
    if (same_row) continue;
    same = false;
    PrintRow("DOS", dos_image, row);
    PrintRow("Linux", linux_image, row);
  }
  if (dos_image.compare(kCellBytes, 2, linux_image, kCellBytes, 2) != 0) {
    same = false;
    std::printf("  cursor: DOS row %d column %d, Linux row %d column %d\n", dos_image[kCellBytes] + 1,
                dos_image[kCellBytes + 1] + 1, linux_image[kCellBytes] + 1, linux_image[kCellBytes + 1] + 1);
  }
  return same ? 0 : 1;
}
