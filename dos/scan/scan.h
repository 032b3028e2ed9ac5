// The walk over the file areas and the pairwise scan of their names.
#pragma once

#include "run/run_state.h"

void WalkAreas(const RunState& state);
