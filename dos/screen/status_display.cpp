/*
 * Paints a fixed frame of labels, then overwrites the value fields beside them, which share one
 * starting column. DrawStatusFrame clears the screen, so it has to run before any value is
 * written. The current file and the area being checked change often and go through WriteAtLater in
 * slots 0 and 1, and KeepScreenMoving calls for the held writes; the area label and the tally use
 * WriteAt.
 */
#include "screen/status_display.h"

#include "run/run_end.h"
#include "runtime/dos.h"
#include "screen/screen_platform.h"
#include "text/text.h"

namespace {

constexpr Bytes kBanner = "Quellbrand v2.00";
constexpr Bytes kNoticeLine = "Lists file names found in more than one file area";
constexpr Bytes kEscapeBar = "Hit ESCAPE To Abort Scanning";
constexpr Bytes kIgnoringExtensions = "File Extentions Are Ignored";
constexpr Bytes kSingleArea = "Scanning Single Area Only";
// The blank also ends the hex escape: with 'A' directly behind it, \xFE would take in the next
// letters as hex digits.
constexpr Bytes kAborted = "\xFE Aborted From Keyboard";

constexpr int kLabelColumn = 10;
constexpr int kValueColumn = 26;
constexpr int kAreaRow = 8;
constexpr int kFileRow = 10;
constexpr int kCheckingRow = 12;
constexpr int kDupesRow = 14;
constexpr u16 kValueFieldWidth = 50;

}  // namespace

void DrawStatusFrame(bool ignoring_extensions, bool single_area) {
  screen::ClearScreen();
  screen::MoveCursor(1, 1);
  screen::SetForeground(15);
  screen::SetBackground(4);
  screen::ClearToLineEnd();
  screen::MoveCursor(1, 2);
  screen::SetForeground(15);
  screen::SetBackground(7);
  screen::ClearToLineEnd();
  screen::MoveCursor(1, 25);
  screen::SetForeground(15);
  screen::SetBackground(7);
  screen::ClearToLineEnd();
  // The high digit of an attribute is the background and the low one the foreground, so 0x4F
  // matches the bar of 15 on 4 cleared above.
  screen::WriteCentred(kBanner, 1, 0x4F);
  screen::WriteCentred(kNoticeLine, 2, 0x70);
  screen::WriteCentred(kEscapeBar, 25, 0x70);
  screen::WriteAt("Current Area  :", kAreaRow, kLabelColumn, 0x02);
  screen::WriteAt("Current File  :", kFileRow, kLabelColumn, 0x02);
  screen::WriteAt("Checking Area :", kCheckingRow, kLabelColumn, 0x02);
  screen::WriteAt("Dupes Found   :", kDupesRow, kLabelColumn, 0x02);
  if (ignoring_extensions) screen::WriteCentred(kIgnoringExtensions, 4, 0x0F);
  if (single_area) screen::WriteCentred(kSingleArea, 5, 0x0F);
}

void ShowAreaLabel(u32 area, Bytes name) {
  TextBuffer<255> label;
  label.Append(NumberDigits(static_cast<i64>(area)).View());
  label.Append(") ");
  label.AppendPadded(name, kValueFieldWidth);
  screen::WriteAt(label.View(), kAreaRow, kValueColumn, 0x0E);
}

void ShowCurrentFile(Bytes name) {
  screen::WriteAtLater(0, name, kValueFieldWidth, kFileRow, kValueColumn, 0x0B);
}

void ShowCheckingArea(Bytes name) {
  screen::WriteAtLater(1, name, kValueFieldWidth, kCheckingRow, kValueColumn, 0x0F);
}

// No padding here: 9 written over 10 would read 90, so the tally must not shrink between calls.
void ShowDupCount(i64 tally) {
  screen::WriteAt(NumberDigits(tally).View(), kDupesRow, kValueColumn, 0x0C);
}

void KeepScreenMoving() {
  static u16 entries = 0;
  static u32 shown_at = 0;
  if (++entries != 256) return;
  // The count restarts even when the tick has not changed, so the clock is read once in 256 calls.
  entries = 0;
  if (const u32 now = dos::ClockTicks(); now != shown_at) {
    shown_at = now;
    screen::MakeHeldWrites();
  }
}

void CheckAbortKey(i64 tally) {
  if (!screen::KeyWaiting()) return;
  // Another key is consumed and dropped.
  if (screen::NextKey() != 27) return;
  // The screen's tally agrees with the list's at the end.
  ShowDupCount(tally);
  screen::WriteAt(kAborted, 19, 1, 0x07);
  // MoveCursor takes the column first, WriteAt the row first.
  screen::MoveCursor(1, 20);
  EndRun(EndKind::Escape, 0);
}

void CheckAbortKeyAtWalkEnd(i64 tally) {
  while (screen::KeyWaiting()) CheckAbortKey(tally);
}
