// The scan in isolation, on the boards of bench/run-bench.sh: the whole walk
// over a board already in memory (status fields, key polls and the list,
// headless), reading a board from files already in the page cache, and
// interning names.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_boards.h"
#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "board_plan.h"
#include "dupelist/dupe_list.h"
#include "file_helpers.h"
#include "platform/file_ops.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "screen/screen_platform.h"
#include "text/name_pool.h"
#include "walk/area_scan.h"
#include "walk/walk_areas.h"

namespace {

using qb::bench::BenchBoardOptions;

const qb::board::BoardPlan& Plan(std::size_t areas, std::size_t names) {
  static std::map<std::pair<std::size_t, std::size_t>, qb::board::BoardPlan> plans;
  auto [it, added] = plans.try_emplace({areas, names});
  if (added) {
    BenchBoardOptions options;
    options.generator.areas = areas;
    options.generator.names = names;
    it->second = qb::bench::MakeBenchBoard(options);
  }
  return it->second;
}

// The snapshot LoadBoard would give for the board, built without files.
qb::BoardSnapshot Snapshot(const qb::ScanSettings& settings, const qb::board::BoardPlan& plan) {
  qb::BoardSnapshot board;
  for (const qb::board::AreaPlan& area : plan.areas) qb::AddArea(board, area.name);
  for (const qb::AreaNumber area : board.areas_in_use) {
    qb::IndexSnapshot& index = board.indexes[area.value - 1];
    index.loaded = index.opened = true;
    for (const std::string& name : plan.areas[area.value - 1].files)
      qb::AddIndexEntry(settings, board, index, name);
  }
  qb::FinishBoard(board);
  return board;
}

void SetSize(benchmark::State& bench, std::size_t& areas, std::size_t& names) {
  areas = static_cast<std::size_t>(bench.range(0));
  names = static_cast<std::size_t>(bench.range(1));
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"areas", "names"})->Args({200, 1000})->Args({1000, 1000})->Args({4000, 100});
  bench->Unit(benchmark::kMillisecond);
}

// The walk after the board is read: what the program spends beyond its input.
void BM_WalkSnapshot(benchmark::State& bench) {
  std::size_t areas = 0, names = 0;
  SetSize(bench, areas, names);
  qb::board::TempDir list_dir;
  const qb::ScanSettings settings;
  const qb::BoardSnapshot board = Snapshot(settings, Plan(areas, names));
  qb::ScreenPlatform platform(qb::MakeHeadlessBackend());
  qb::RaFiles files;
  std::optional<qb::DupeList> list;
  for (auto _ : bench) {
    bench.PauseTiming();
    list.emplace();
    list->Files = &qb::SystemFileOps();
    list->File.directory = list_dir.Path();
    qb::WriteListHeader(*list);
    qb::ScanRun run{settings, files, *list, platform};
    bench.ResumeTiming();
    qb::WalkSnapshot(run, board);
  }
  bench.counters["matches"] = static_cast<double>(list->DupCount);
  bench.counters["pairings"] =
      static_cast<double>(board.areas_in_use.size()) * static_cast<double>(board.areas_in_use.size() - 1) / 2;
}
BENCHMARK(BM_WalkSnapshot)->Apply(Sizes);

// Reading FILES.RA and every index into a snapshot, from the page cache, on
// the threads QUELLBRAND_THREADS asks for, else on the default ones.
void BM_LoadBoard(benchmark::State& bench) {
  std::size_t areas = 0, names = 0;
  SetSize(bench, areas, names);
  qb::board::TempDir board_dir;
  const std::uint64_t bytes = qb::board::WriteBoard(Plan(areas, names), board_dir.Path());
  const std::string variable = "RA=" + board_dir.Path();
  const char* const threads = std::getenv("QUELLBRAND_THREADS");
  const std::string threads_variable = threads ? std::string("QUELLBRAND_THREADS=") + threads : "";
  const char* const environment[] = {variable.c_str(), threads ? threads_variable.c_str() : nullptr, nullptr};
  qb::ScreenPlatform platform(qb::MakeHeadlessBackend());
  qb::RaFiles files;
  files.Files = &qb::SystemFileOps();
  files.Environment = environment;
  files.ConsoleWrite = [&platform](std::string_view text) { platform.ConsoleWrite(text); };
  qb::LoadRaPaths(files);
  const qb::ScanSettings settings;
  qb::DupeList list;
  qb::ScanRun run{settings, files, list, platform};
  for (auto _ : bench) {
    std::optional<qb::TaskTeam> team;
    qb::BoardSnapshot board = qb::LoadBoard(run, team);
    benchmark::DoNotOptimize(board.holdings.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}
BENCHMARK(BM_LoadBoard)->Apply(Sizes);

// Interning every name of the large board into a fresh pool.
void BM_InternNames(benchmark::State& bench) {
  std::vector<const std::string*> all;
  for (const qb::board::AreaPlan& area : Plan(1000, 1000).areas)
    for (const std::string& name : area.files) all.push_back(&name);
  for (auto _ : bench) {
    qb::NamePool pool;
    for (const std::string* name : all) benchmark::DoNotOptimize(pool.Intern(*name));
  }
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * all.size()));
}
BENCHMARK(BM_InternNames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
