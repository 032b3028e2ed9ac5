// Runs held in a given phase: quellbrand-held (tests/held/hold_point.cpp) is
// the program with hold points, e.g. "area-3" as area 3's label is drawn. A
// test asks for points before the run, waits until the run stands at one,
// does what it needs there (a signal, a key), and lets the run go on, or has
// it go on by itself once a key it typed has come.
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
  // Before the run: it is to hold at `point` ("area-3"); `until_key`: until a
  // key, the break key or a signal waits for it, when that comes first.
  void Ask(const std::string& point, bool until_key = false) const {
    board::WriteFile(dir_ / point, until_key ? "key\n" : "");
  }
  const std::string& Directory() const { return dir_.Path(); }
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
