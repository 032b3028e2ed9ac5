// The status screen: the fixed frame and the four value fields of a run, and
// the ESC poll.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb {

struct RunState;

// The width the names of the value fields are filled to; a wider name runs on.
inline constexpr std::size_t kValueFieldWidth = 50;

void DrawStatusFrame(RunState& state);
void ShowAreaLabel(RunState& state, std::uint32_t area, std::string_view name);
void ShowCurrentFile(RunState& state, std::string_view name);
void ShowCheckingArea(RunState& state, std::string_view name);
void ShowDupCount(RunState& state, std::int64_t tally);
// Takes at most one waiting key; ESC writes the abort message and ends the run.
void CheckAbortKey(RunState& state);
// The last look for ESC as the walk ends: every key typed so far is taken, a
// lone ESC included that the terminal's decoder still holds (it waits out the
// rest of its 40 ms), so an ESC typed ahead of a short run is never lost.
void CheckAbortKeyAtWalkEnd(RunState& state);

}  // namespace qb
