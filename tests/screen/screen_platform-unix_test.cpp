/*
 * Raises real signals inside the test process and checks that they surface later as a RunEnd,
 * thrown from the next key poll or console write rather than from the handler. The remaining cases
 * follow console text, frames and keys through the platform to its backend. Most use the recording
 * backend; the last one gives the platform a headless backend and reads back what reached a
 * temporary stream.
 */
#include "screen/screen_platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "terminal/headless_backend.h"
#include "platform/signals.h"
#include "screen/status_display.h"
#include "screen_harness.h"

namespace {

using qb::testing::EndOf;
using qb::testing::ScreenHarness;
using qb::testing::Text;

// Pending signals are process-wide state, so they are cleared on both sides of each test. The
// handlers must be installed before a raise, since the default action of these signals would kill
// the test process.
class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qb::InstallSignalHandlers();
    qb::ClearBreak();
    qb::ClearTermination();
  }
  void TearDown() override {
    qb::ClearBreak();
    qb::ClearTermination();
  }
};

// The break discards the keys queued ahead of it: neither 'A' nor 'B' is left afterwards. Throwing
// also clears the pending flag, so one SIGINT ends one run.
TEST_F(SignalTest, BreakKeyIsTakenAsAWaitingKeyAndEndsTheRun) {
  ScreenHarness harness(false);
  qb::DrawStatusFrame(*harness.platform, false, false);
  harness.recording->keys = {'A', 'B'};
  std::raise(SIGINT);
  EXPECT_TRUE(qb::BreakPending());

  const auto end = EndOf([&] { qb::CheckAbortKey(*harness.platform, 0); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, qb::EndKind::Break);
  EXPECT_EQ(end->status, 255);
  EXPECT_EQ(harness.recording->console_text, "^C\r\n");
  EXPECT_TRUE(harness.recording->keys.empty());
  EXPECT_FALSE(harness.platform->KeyWaiting());
  EXPECT_FALSE(qb::BreakPending());
  // Echoed on row 25, which then scrolls up.
  EXPECT_EQ(Text(harness.Screen(), 24, 1, 4), "^C  ");
  // 0x7F is the current attribute that the status frame leaves behind, and the echo takes it over.
  EXPECT_EQ(harness.Screen().At(24, 1).attribute, 0x7F);
}

// The text goes out whole before the break is acted on, so the message comes first and ^C follows
// on its own line.
TEST_F(SignalTest, ConsoleWriteActsOnThePendingBreak) {
  ScreenHarness harness;
  std::raise(SIGINT);
  const auto end = EndOf([&] { harness.platform->ConsoleWrite("Cannot Open /ra/CONFIG.RA\r\n"); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  EXPECT_EQ(harness.recording->console_text, "Cannot Open /ra/CONFIG.RA\r\n^C\r\n");
}

// For example, SIGTERM is 15 and gives status 143. Both routes must notice the signal, and unlike
// a break neither echoes ^C.
TEST_F(SignalTest, TerminationSignalsEndWith128PlusTheSignal) {
  const struct {
    int signal;
    bool by_key_poll;
  } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGHUP, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    ScreenHarness harness;
    harness.recording->keys = {'A'};
    std::raise(c.signal);
    const auto end = EndOf([&] {
      if (c.by_key_poll) {
        qb::CheckAbortKey(*harness.platform, 0);
      } else {
        harness.platform->ConsoleWrite("line\r\n");
      }
    });
    ASSERT_TRUE(end) << c.signal;
    EXPECT_EQ(end->kind, qb::EndKind::Signal);
    EXPECT_EQ(end->status, 128 + c.signal);
    EXPECT_EQ(harness.recording->console_text.find("^C"), std::string::npos);
    // SetUp runs once for the whole loop, so the next case depends on the throw having cleared the
    // pending signal.
    EXPECT_EQ(qb::TerminationPending(), 0);
  }
}

// The bell becomes a beep and takes up no cell, while the backend's console text keeps the raw
// bytes. The line lands on row 25 and its line feed scrolls it to row 24.
TEST(ScreenPlatform, ConsoleWriteGoesToTheScreenAndTheBackend) {
  ScreenHarness harness;
  qb::DrawStatusFrame(*harness.platform, false, false);
  harness.platform->ConsoleWrite("Cannot Open X\a\r\n");
  EXPECT_EQ(Text(harness.Screen(), 24, 1, 14), "Cannot Open X ");
  EXPECT_EQ(harness.recording->console_text, "Cannot Open X\a\r\n");
  EXPECT_EQ(harness.recording->beeps, 1);
}

TEST(ScreenPlatform, FinishPresentsOnceMoreAndRestores) {
  ScreenHarness harness;
  harness.platform->Tick();
  const int frames = harness.recording->frames;
  EXPECT_EQ(frames, 1);
  harness.platform->Finish();
  // Nothing has changed since the Tick, yet Finish still presents a frame.
  EXPECT_EQ(harness.recording->frames, frames + 1);
  EXPECT_TRUE(harness.recording->restored);
}

// An extended key takes two reads, and KeyWaiting must stay true between them or a caller would
// lose the scan code.
TEST(ScreenPlatform, NextKeyGivesExtendedKeysAsZeroThenScanCode) {
  ScreenHarness harness;
  harness.recording->keys = {0, 72, 'q'};
  ASSERT_TRUE(harness.platform->KeyWaiting());
  EXPECT_EQ(harness.platform->NextKey(), 0);
  EXPECT_TRUE(harness.platform->KeyWaiting());
  EXPECT_EQ(harness.platform->NextKey(), 72);
  EXPECT_EQ(harness.platform->NextKey(), 'q');
  EXPECT_FALSE(harness.platform->KeyWaiting());
}

TEST(HeadlessBackend, WritesConsoleLinesPlainAndDropsEmptyOnes) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The inner scope ends the platform before the stream is read. The backend must leave the
    // stream open, as the test rewinds and closes it.
    qb::ScreenPlatform platform(qb::MakeHeadlessBackend(out));
    EXPECT_FALSE(platform.Backend().Interactive());
    EXPECT_FALSE(platform.KeyWaiting());
    platform.ConsoleWrite("Cannot Open /ra/FDB3.Idx\r\n");
    // One line may arrive in pieces, even with its CR and LF apart, and comes out as a single line
    // ending in LF.
    platform.ConsoleWrite("Cannot Open ");
    platform.ConsoleWrite("/ra/FILES.RA");
    platform.ConsoleWrite("\r");
    platform.ConsoleWrite("\n");
    platform.ConsoleWrite("\r\n");
    platform.ConsoleWrite("^C\r\n");
    platform.ConsoleWrite("\r\n\r\n");
    // Text without a line feed is still written by the end of the platform's life, with no newline
    // added.
    platform.ConsoleWrite("unfinished");
    platform.Finish();
  }
  std::rewind(out);
  std::string written;
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(written, "Cannot Open /ra/FDB3.Idx\nCannot Open /ra/FILES.RA\n^C\nunfinished");
}

}  // namespace
