// The backend of a run without a terminal (cron, CI, a pipe): nothing is drawn,
// no key is ever waiting, and the console lines go to a stream as plain lines.
#pragma once

#include <cstdio>
#include <memory>

#include "terminal/screen_backend.h"

namespace qb {

// Console text goes to `out` with CR LF turned into LF; a line with no text at
// all (the closing empty line of a clean run) is dropped, so a clean run under
// cron prints nothing.
std::unique_ptr<ScreenBackend> MakeHeadlessBackend(std::FILE* out);

}  // namespace qb
