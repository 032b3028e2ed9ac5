// The status screen: the fixed frame and the four value fields of a run, and
// the ESC poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb {

class ScreenPlatform;

// The width the names of the value fields are filled to; a wider name runs on.
inline constexpr std::size_t kValueFieldWidth = 50;

// The frame, with the lines that say /NOEXT or /S is in force.
void DrawStatusFrame(ScreenPlatform& platform, bool ignoring_extensions, bool single_area);
void ShowAreaLabel(ScreenPlatform& platform, std::uint32_t area, std::string_view name);
void ShowCurrentFile(ScreenPlatform& platform, std::string_view name);
void ShowCheckingArea(ScreenPlatform& platform, std::string_view name);
void ShowDupCount(ScreenPlatform& platform, std::int64_t tally);
// Takes at most one waiting key; ESC shows `tally` (the list's at that point),
// writes the abort message and ends the run.
void CheckAbortKey(ScreenPlatform& platform, std::int64_t tally);
// The last look for ESC as the walk ends: every key typed so far is taken, a
// lone ESC included that the terminal's decoder still holds (it waits out the
// rest of its 40 ms), so an ESC typed ahead of a short run is never lost.
void CheckAbortKeyAtWalkEnd(ScreenPlatform& platform, std::int64_t tally);

}  // namespace qb
