#include "platform/hold_point.h"

namespace qb {

// Alone in its file, so that a test build's own definition, linked ahead of
// this library, takes its place.
void HoldPoint(std::string_view, std::string_view, WhileHeld, void*) {}

}  // namespace qb
