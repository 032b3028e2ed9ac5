// Runs held in a given phase: quellbrand-held (tests/held/hold_point.cpp) is
// the program with hold points, e.g. "area-3" as area 3's label is drawn. A
// test asks for points before the run, waits until the run stands at one,
// does what it needs there (a signal, a key), and lets the run go on.
#pragma once

#include <cstdio>
#include <string>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "shell.h"

namespace qb::testing {

class HoldPoints {
 public:
  HoldPoints() = default;
  // The environment entry that gives the held program the points.
  std::string Environment() const { return "QUELLBRAND_HOLD_DIR=" + dir_.Path(); }
  // Before the run: it is to hold at `point` ("area-3").
  void Ask(const std::string& point) const { board::WriteFile(dir_ / point, ""); }
  // Waits until the run stands at `point` (false after a minute: the run
  // never came there).
  bool WaitHeld(const std::string& point) const {
    return WaitFor([&] { return FileExists(dir_ / (point + ".held")); });
  }
  // Lets the run held at `point` go on.
  void Release(const std::string& point) const { std::remove((dir_ / point).c_str()); }

 private:
  board::TempDir dir_;
};

}  // namespace qb::testing
