// The cost of entering a match must not grow with the list: 100,000 matches
// over 20,000 names, timed per match after the first 1,000 and after all of
// them, with the list written out to a temporary directory as a run does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "file_helpers.h"
#include "platform/file_ops.h"

namespace {

constexpr std::size_t kNames = 20'000;

struct Match {
  std::string name;
  std::uint16_t area;
  std::uint32_t other;
};

// Match i names file (i * 7919) mod 20,000, so consecutive matches hit lines
// far apart; each pass over the names adds one area field to every line.
const std::vector<Match>& Matches() {
  static const std::vector<Match> matches = [] {
    std::vector<Match> all;
    all.reserve(100'000);
    for (std::size_t i = 0; i < 100'000; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07zu.ZIP", (i * 7919) % kNames);
      all.push_back({name, 1, static_cast<std::uint32_t>(2 + i / kNames)});
    }
    return all;
  }();
  return matches;
}

void BM_RecordDuplicate(benchmark::State& bench) {
  const auto count = static_cast<std::size_t>(bench.range(0));
  const std::vector<Match>& matches = Matches();
  qb::board::TempDir dir;
  std::optional<qb::DupeList> state;
  for (auto _ : bench) {
    // A fresh list for each pass; the last one is freed here, untimed.
    bench.PauseTiming();
    state.emplace();
    state->Files = &qb::SystemFileOps();
    state->File.directory = dir.Path();
    qb::WriteListHeader(*state);
    bench.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i) {
      qb::RecordDuplicate(*state, matches[i].name, matches[i].area, matches[i].other);
    }
    benchmark::DoNotOptimize(state->DupCount);
  }
  bench.counters["per_match"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordDuplicate)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// One write-out of the whole list after all matches: 20,000 lines.
void BM_WriteListOut(benchmark::State& bench) {
  qb::board::TempDir dir;
  qb::DupeList state;
  state.Files = &qb::SystemFileOps();
  state.File.directory = dir.Path();
  qb::WriteListHeader(state);
  for (const Match& match : Matches()) qb::RecordDuplicate(state, match.name, match.area, match.other);
  for (auto _ : bench) {
    state.Dirty = true;
    qb::WriteListOut(state);
  }
}
BENCHMARK(BM_WriteListOut)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
