// The backend that draws the screen on a terminal and reads its keys.
#pragma once

#include <memory>

#include "terminal/screen_backend.h"

namespace qb {

// Takes over `fd` (a terminal opened read-write): saves its modes, enters raw
// mode and draws from the first Present on. Colours are dropped when
// `colour` is false. Null when `fd` is no terminal.
std::unique_ptr<ScreenBackend> MakeTerminalBackend(int fd, bool colour);

}  // namespace qb
