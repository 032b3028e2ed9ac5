// Index and area names holding ESC, other C0 bytes, DEL and the 8-bit CSI
// byte are drawn as their code page 437 glyphs: no raw control byte of a name
// reaches the terminal. Checked on the renderer's output for a status screen
// showing such names, and on the bytes the real program sends to a tmux pane.
// Paths from the board in the report line and in headless console lines show
// their control bytes as escapes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "process.h"
#include "recording_backend.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"
#include "shell.h"
#include "terminal/renderer.h"
#include "text/cp437.h"
#include "text/program_texts.h"
#include "text/visible_text.h"
#include "tmux_pane.h"

namespace qb::testing {
namespace {

// What is wrong with terminal output, or "": only CSI sequences (ESC '[',
// parameters, one of the finals the renderer uses) may hold a byte below
// 0x20; no DEL; the rest UTF-8 without C1 controls.
std::string RawControlIn(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == 0x1B) {
      std::size_t end = at + 1;
      if (end >= bytes.size() || bytes[end] != '[') return "ESC without [ at byte " + std::to_string(at);
      ++end;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?'))
        ++end;
      if (end >= bytes.size() || std::string("HJmhl").find(bytes[end]) == std::string::npos)
        return "foreign sequence at byte " + std::to_string(at);
      at = end + 1;
      continue;
    }
    if (c < 0x20 || c == 0x7F) return "raw byte " + std::to_string(c) + " at byte " + std::to_string(at);
    if (c == 0xC2 && at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) < 0xA0)
      return "C1 control at byte " + std::to_string(at);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && c < 0xC2) return "bad UTF-8 at byte " + std::to_string(at);
    for (int i = 1; i < length; ++i) {
      if (at + static_cast<std::size_t>(i) >= bytes.size() ||
          (static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]) & 0xC0) != 0x80)
        return "bad UTF-8 at byte " + std::to_string(at);
    }
    at += static_cast<std::size_t>(length);
  }
  return "";
}

std::string Glyphs(const std::string& name) {
  std::string glyphs;
  for (unsigned char c : name) glyphs += Cp437Utf8(c);
  return glyphs;
}

const std::vector<std::string>& HostileNames() {
  static const std::vector<std::string> names = {
      "\x1b[2J\x1b]0;owned\x07.ZIP",  // clear screen, set title, bell
      "\x08\x08\r\nX\x7f",            // backspaces, a line end, DEL
      "\x9b"
      "31m\x1b"
      "c\x0e",  // 8-bit CSI, reset, shift out
      std::string(
          "\x01\x02\x03\x04\x05\x06\x0b\x0c\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1c\x1d\x1e\x1f"),
  };
  return names;
}

TEST(HostileNames, RendererDrawsThemAsGlyphs) {
  auto recording = std::make_shared<Recording>();
  ScreenPlatform platform(std::make_unique<RecordingBackend>(recording));
  DrawStatusFrame(platform, false, false);
  for (const std::string& name : HostileNames()) {
    SCOPED_TRACE(name);
    ShowAreaLabel(platform, 7, name);
    ShowCurrentFile(platform, name);
    ShowCheckingArea(platform, name + "\x1b");
    for (bool colour : {true, false}) {
      RenderOptions options;
      options.colour = colour;
      std::string out;
      RenderFrame(nullptr, platform.Screen().AllCells(), options, out);
      EXPECT_EQ(RawControlIn(out), "");
      EXPECT_NE(out.find(Glyphs(name)), std::string::npos) << "the name's glyphs are not drawn in one piece";
    }
  }
}

// The real program in a tmux pane whose output is piped to a file from
// before the program starts: every byte it sent to the terminal is there.
TEST(HostileNames, ProgramSendsNoRawControlByteToTheTerminal) {
  if (!qb::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  board::TempDir dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("ESC\x1b[5mAREA\x07", HostileNames()), board::Area("TWO\r\n", HostileNames())};
  board::WriteBoard(plan, dir / "ra");

  qb::testing::TmuxPane tmux(dir.Path(), "names");
  board::WriteFile(dir / "run.sh",
                   "cd " + dir.Path() + "\nwhile [ ! -e go ]; do sleep 0.02; done\nRA=" + (dir / "ra") + " " +
                       QUELLBRAND_BINARY + "\necho $? > status.tmp && mv status.tmp status\nsleep 120\n");
  ASSERT_EQ(tmux.Start("sh " + dir / "run.sh"), 0);
  ASSERT_EQ(tmux.Run("pipe-pane -O -t names 'cat > " + dir / "terminal.out" + "'"), 0);
  board::WriteFile(dir / "go", "");
  ASSERT_TRUE(WaitFor([&] { return FileExists(dir / "status"); }));
  EXPECT_EQ(board::ReadFile(dir / "status"), "0\n");

  std::string sent;
  ASSERT_TRUE(WaitFor([&] {
    sent = board::ReadFile(dir / "terminal.out");
    return sent.find("\x1b[?25h") != std::string::npos;  // the cursor shown again at the end
  }));
  EXPECT_EQ(RawControlIn(sent), "");

  // The last entry compared is the last hostile name; the screen stands one
  // row higher after the normal end.
  const std::string pane = tmux.Screen();
  EXPECT_NE(pane.find("Current Area  : 2) " + Glyphs("TWO\r\n")), std::string::npos) << pane;
  EXPECT_NE(pane.find("Current File  : " + Glyphs(HostileNames().back())), std::string::npos) << pane;
  EXPECT_NE(pane.find(std::string(kNoticeLine)), std::string::npos) << "the frame is gone: " << pane;
}

// The board's directory holds a title-setting sequence, a raw and a UTF-8 C1
// CSI, DEL, a tab, a CR and a LF, as a path in the environment or in
// CONFIG.RA may. The
// report line (standard output) and the console lines of a headless run
// (standard error) show each as "\xNN"; the UTF-8 letter stays as it is.
TEST(HostileNames, PathsInReportAndConsoleLinesShowControlBytesAsEscapes) {
  board::TempDir dir;
  const std::string hostile = "ra\x1b]2;owned\x07\xc3\xa9\x9b\xc2\x9b\x7f\t\rhidden\nforged";
  const std::string shown =
      dir.Path() + "/ra\\x1B]2;owned\\x07\xc3\xa9\\x9B\\xC2\\x9B\\x7F\\x09\\x0Dhidden\\x0Aforged";
  ASSERT_EQ(VisibleText(dir / hostile), shown);
  board::BoardPlan plan;
  plan.areas = {board::Area("ONE", {"A.ZIP"}), board::Area("TWO", {"A.ZIP"})};
  plan.areas[0].index.missing = true;
  board::WriteBoard(plan, dir / hostile);

  // Area 9 lies beyond FILES.RA: the report line names it.
  ProcessResult result = RunQuellbrand({"/S9"}, dir.Path(), {"RA=" + (dir / hostile)});
  EXPECT_EQ(result.exit_status, 100);
  EXPECT_EQ(result.standard_output, "Runtime error 100 at reading " + shown + "/FILES.RA.\n");

  // Area 1's index is missing: its console line names it.
  result = RunQuellbrand({}, dir.Path(), {"RA=" + (dir / hostile)});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error, "Cannot Open " + shown + "/Idx/FDB1.Idx\n");
}

}  // namespace
}  // namespace qb::testing
