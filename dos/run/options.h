// The DOS switches from the command tail (PSP:80h): /NOEXT and /S<n>.
#pragma once

#include "run/run_state.h"

void ParseOptions(RunState& state);
