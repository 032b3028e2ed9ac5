#include "screen/status_display.h"

#include <cstddef>

#include "platform/hold_point.h"
#include "platform/run_end.h"
#include "screen/screen_platform.h"
#include "text/program_texts.h"
#include "text/text.h"

namespace qb {
namespace {

constexpr std::string_view kEscapeBar = "Hit ESCAPE To Abort Scanning";
constexpr std::string_view kIgnoringExtensions = "File Extentions Are Ignored";
constexpr std::string_view kSingleArea = "Scanning Single Area Only";
constexpr std::string_view kAborted = "\xFE Aborted From Keyboard";

constexpr int kLabelColumn = 10;
constexpr int kValueColumn = 26;
constexpr int kAreaRow = 8;
constexpr int kFileRow = 10;
constexpr int kCheckingRow = 12;
constexpr int kDupesRow = 14;

constexpr std::uint8_t kLabelAttribute = 0x02;
constexpr std::uint8_t kAreaAttribute = 0x0E;
constexpr std::uint8_t kFileAttribute = 0x0B;
constexpr std::uint8_t kCheckingAttribute = 0x0F;
constexpr std::uint8_t kCountAttribute = 0x0C;

// The value fields are written for every index entry, so their texts are put
// together on the stack rather than in strings. Like a joined ShortString, a
// field stops at 255 characters.
class FieldText {
 public:
  void Append(std::string_view text) {
    for (char c : text) {
      if (length_ == sizeof bytes_) return;
      bytes_[length_++] = c;
    }
  }
  void AppendPadded(std::string_view text, std::size_t width) {
    Append(text);
    for (std::size_t n = text.size(); n < width && length_ < sizeof bytes_; ++n) bytes_[length_++] = ' ';
  }
  void AppendNumber(std::int64_t n) { Append(NumberDigits(n).View()); }
  std::string_view View() const { return {bytes_, length_}; }

 private:
  char bytes_[255];
  std::size_t length_ = 0;
};

}  // namespace

void DrawStatusFrame(ScreenPlatform& platform, bool ignoring_extensions, bool single_area) {
  VirtualScreen& screen = platform.Screen();
  screen.ClearScreen();
  screen.MoveCursor(1, 1);
  screen.SetForeground(15);
  screen.SetBackground(4);
  screen.ClearToLineEnd();
  screen.MoveCursor(1, 2);
  screen.SetForeground(15);
  screen.SetBackground(7);
  screen.ClearToLineEnd();
  screen.MoveCursor(1, 25);
  screen.SetForeground(15);
  screen.SetBackground(7);
  screen.ClearToLineEnd();
  screen.WriteCentred(kBanner, 1, 0x4F);
  screen.WriteCentred(kNoticeLine, 2, 0x70);
  screen.WriteCentred(kEscapeBar, 25, 0x70);
  screen.WriteAt("Current Area  :", kAreaRow, kLabelColumn, kLabelAttribute);
  screen.WriteAt("Current File  :", kFileRow, kLabelColumn, kLabelAttribute);
  screen.WriteAt("Checking Area :", kCheckingRow, kLabelColumn, kLabelAttribute);
  screen.WriteAt("Dupes Found   :", kDupesRow, kLabelColumn, kLabelAttribute);
  if (ignoring_extensions) screen.WriteCentred(kIgnoringExtensions, 4, 0x0F);
  if (single_area) screen.WriteCentred(kSingleArea, 5, 0x0F);
  // The first frame: the run may read for a while before its first key poll.
  platform.Tick();
}

void ShowAreaLabel(ScreenPlatform& platform, std::uint32_t area, std::string_view name) {
  FieldText label;
  label.AppendNumber(static_cast<std::int32_t>(area));
  label.Append(") ");
  label.AppendPadded(name, kValueFieldWidth);
  platform.Screen().WriteAt(label.View(), kAreaRow, kValueColumn, kAreaAttribute);
  // A test build may hold the run here, with the area's label drawn.
  HoldPoint(
      "area", {},
      [](void* context) {
        ScreenPlatform& held = *static_cast<ScreenPlatform*>(context);
        held.Backend().Present(held.Screen().Image());
        return held.KeyWaiting();
      },
      &platform);
}

void ShowCurrentFile(ScreenPlatform& platform, std::string_view name) {
  FieldText field;
  field.AppendPadded(name, kValueFieldWidth);
  platform.Screen().WriteAt(field.View(), kFileRow, kValueColumn, kFileAttribute);
}

void ShowCheckingArea(ScreenPlatform& platform, std::string_view name) {
  FieldText field;
  field.AppendPadded(name, kValueFieldWidth);
  platform.Screen().WriteAt(field.View(), kCheckingRow, kValueColumn, kCheckingAttribute);
}

void ShowDupCount(ScreenPlatform& platform, std::int64_t tally) {
  FieldText count;
  count.AppendNumber(tally);
  platform.Screen().WriteAt(count.View(), kDupesRow, kValueColumn, kCountAttribute);
}

void CheckAbortKey(ScreenPlatform& platform, std::int64_t tally) {
  // Called once per index entry: the one place that keeps the display moving.
  platform.Tick();
  if (!platform.KeyWaiting()) return;
  if (platform.NextKey() != 27) return;
  // The screen's tally agrees with the list's at the end: the value before
  // the last match is no longer the one to show.
  ShowDupCount(platform, tally);
  platform.Screen().WriteAt(kAborted, 19, 1, 0x07);
  platform.Screen().MoveCursor(1, 20);
  EndRun(EndKind::Escape, 0);
}

void CheckAbortKeyAtWalkEnd(ScreenPlatform& platform, std::int64_t tally) {
  platform.SettleKeys();
  while (platform.KeyWaiting()) CheckAbortKey(platform, tally);
}

}  // namespace qb
