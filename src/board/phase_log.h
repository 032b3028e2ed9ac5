// For the benchmarks: with QUELLBRAND_PHASES=1 in its environment a run notes
// when each of its phases ends and, at its end, prints on standard error one
// line a phase, "quellbrand: phase NAME MILLISECONDS". A run without it notes
// and prints nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace qb {

class PhaseLog {
 public:
  using Clock = std::chrono::steady_clock;

  // Enabled by QUELLBRAND_PHASES=1 in `environment`; looked up without
  // allocating, as a run may start with no memory to spare.
  explicit PhaseLog(const char* const* environment) : enabled_(Wanted(environment)), last_(Clock::now()) {}

  // Phase `name` (a literal) ends now; the next one begins.
  void End(std::string_view name) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    phases_.push_back({name, std::chrono::duration<double, std::milli>(now - last_).count()});
    last_ = now;
  }
  void Print(std::FILE* out) const {
    for (const Phase& phase : phases_)
      std::fprintf(out, "quellbrand: phase %.*s %.3f\n", static_cast<int>(phase.name.size()),
                   phase.name.data(), phase.milliseconds);
  }

 private:
  static bool Wanted(const char* const* environment) {
    for (; environment != nullptr && *environment != nullptr; ++environment)
      if (std::string_view(*environment) == "QUELLBRAND_PHASES=1") return true;
    return false;
  }
  struct Phase {
    std::string_view name;
    double milliseconds;
  };
  bool enabled_;
  Clock::time_point last_;
  std::vector<Phase> phases_;
};

}  // namespace qb
