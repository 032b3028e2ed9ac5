// STUB: replaced by the status display.
#include "screen/status_display.h"

namespace qb {
void DrawStatusFrame(RunState&) {}
void ShowAreaLabel(RunState&, std::uint32_t, std::string_view) {}
void ShowCurrentFile(RunState&, std::string_view) {}
void ShowCheckingArea(RunState&, std::string_view) {}
void ShowDupCount(RunState&, std::int32_t) {}
void CheckAbortKey(RunState&) {}
}  // namespace qb
