// One run's settings, from the command line.
#pragma once

#include "runtime/types.h"

struct RunState {
  u16 SingleArea = 0;             // /S<n>; 0: every area with every other
  bool IgnoreExtensions = false;  // /NOEXT
};

RunState& TheRunState();
