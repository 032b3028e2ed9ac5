// How the loader should fetch the index files: every index of a board read on
// N threads, by pread into a buffer of each thread's own (64 KiB, 256 KiB or
// 1 MiB), or by mmap with MADV_SEQUENTIAL, or by mmap with MAP_POPULATE. Each way then reads every
// record's length byte and first name byte, as decoding does. The files are in
// the page cache, as on a board that is in use.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench_boards.h"
#include "board_plan.h"
#include "file_helpers.h"

namespace {

// Times several ways of fetching a generated board's index files. BM_ReadIndexes writes the board
// once, outside the timed loop; in each iteration the threads claim paths from a shared atomic
// counter, read each file by pread or mmap, and add their sums to a shared total. The total has no
// meaning of its own: it gives the reads a result that the compiler must keep.
enum Method { kPRead64K, kPRead256K, kPRead1M, kMmapSequential, kMmapPopulate };

constexpr std::size_t kRecord = 41;

std::size_t BufferSize(Method method) {
  switch (method) {
    case kPRead64K:
      return std::size_t{64} << 10;
    case kPRead256K:
      return std::size_t{256} << 10;
    case kPRead1M:
      return std::size_t{1} << 20;
    default:
      // Zero stands for the mmap methods: the empty buffer is what makes the worker call
      // ReadByMmap.
      return 0;
  }
}

std::uint64_t Touch(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t sum = 0;
  // A tail shorter than a record is skipped, so offset + 1 stays in bounds: 100 bytes give offsets
  // 0 and 41.
  for (std::size_t offset = 0; offset + kRecord <= size; offset += kRecord)
    sum += bytes[offset] + bytes[offset + 1];
  return sum;
}

std::uint64_t ReadByPRead(int fd, std::vector<std::uint8_t>& buffer) {
  std::uint64_t sum = 0;
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), at);
    // A short read just moves the offset on by what came; end of file (0) and an error (-1) both
    // end the loop.
    if (got <= 0) break;
    sum += Touch(buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
  return sum;
}

std::uint64_t ReadByMmap(int fd, bool populate) {
  struct stat status;
  // mmap rejects a length of zero, so an empty file must return before it.
  if (fstat(fd, &status) != 0 || status.st_size == 0) return 0;
  const auto size = static_cast<std::size_t>(status.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
  if (map == MAP_FAILED) return 0;
  if (!populate) madvise(map, size, MADV_SEQUENTIAL);
  const std::uint64_t sum = Touch(static_cast<const std::uint8_t*>(map), size);
  munmap(map, size);
  return sum;
}

void BM_ReadIndexes(benchmark::State& bench) {
  const auto method = static_cast<Method>(bench.range(0));
  const auto threads = static_cast<unsigned>(bench.range(1));
  const auto areas = static_cast<std::size_t>(bench.range(2));
  const auto names = static_cast<std::size_t>(bench.range(3));
  qb::board::TempDir board_dir;
  qb::bench::BenchBoardOptions options;
  options.generator.areas = areas;
  options.generator.names = names;
  const qb::board::BoardPlan plan = qb::bench::MakeBenchBoard(options);
  std::uint64_t bytes = qb::board::WriteBoard(plan, board_dir.Path());
  std::vector<std::string> paths;
  // File numbers follow the position in the plan, counting unused areas: if area 2 has no name,
  // the paths are FDB1, FDB3 and so on.
  for (std::size_t area = 1; area <= plan.areas.size(); ++area)
    if (!plan.areas[area - 1].name.empty())
      paths.push_back(board_dir.Path() + "/Idx/FDB" + std::to_string(area) + ".Idx");

  for (auto _ : bench) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> total{0};
    const auto work = [&] {
      std::vector<std::uint8_t> buffer(BufferSize(method));
      std::uint64_t sum = 0;
      // fetch_add hands each index to one thread only, whichever is free, so large and small files
      // balance out.
      for (std::size_t k; (k = next.fetch_add(1)) < paths.size();) {
        const int fd = open(paths[k].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        sum += !buffer.empty() ? ReadByPRead(fd, buffer) : ReadByMmap(fd, method == kMmapPopulate);
        close(fd);
      }
      total += sum;
    };
    std::vector<std::thread> started;
    // The calling thread works too, so only threads - 1 are started, and none for 1.
    for (unsigned t = 1; t < threads; ++t) started.emplace_back(work);
    work();
    for (std::thread& thread : started) thread.join();
    benchmark::DoNotOptimize(total.load());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}

void Cases(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"method", "threads", "areas", "names"});
  for (long method : {kPRead64K, kPRead256K, kPRead1M, kMmapSequential, kMmapPopulate})
    for (long threads : {1, 2, 8})
      for (const auto& [areas, names] :
           {std::pair{1000L, 1000L}, std::pair{4000L, 100L}, std::pair{40L, 25000L}})
        bench->Args({method, threads, areas, names});
  // Wall time is the measure here, since the main thread's CPU time would leave out the other
  // workers.
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ReadIndexes)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
