/*
 * A Mark notes the steady clock and the process's minor page faults when made, and at scope end
 * prints both differences to stderr if QB_TIMING is set.
 */
#pragma once
#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
namespace qbt {
inline double Now() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
inline long Faults() { struct rusage u; getrusage(RUSAGE_SELF, &u); return u.ru_minflt; }
struct Mark { const char* what; double at = Now(); long faults = Faults(); ~Mark() { if (std::getenv("QB_TIMING")) std::fprintf(stderr, "%-12s %7.2f ms %6ld faults\n", what, Now() - at, Faults() - faults); } };
}
