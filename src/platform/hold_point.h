// A named point of a run at which a test build of the program can hold it
// until the test lets it go on, so that a test meets the run in the phase it
// needs whatever the machine's speed. The program itself passes straight on.
#pragma once

#include <string_view>

namespace qb {

// Called now and then while a run is held, e.g. to keep the screen drawn;
// gives whether a key, the break key or a signal now waits for the run.
using WhileHeld = bool (*)(void* context);

// The point `point` of the run, of `subject` when the point comes once for
// each of several (an output file's name, say); a test build counts the
// times each is reached.
void HoldPoint(std::string_view point, std::string_view subject = {}, WhileHeld while_held = nullptr,
               void* context = nullptr);

}  // namespace qb
