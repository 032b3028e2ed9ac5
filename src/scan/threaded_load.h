// LoadBoard's way on several threads. Each thread reads one index file at a
// time and interns its names in shards by hash, each shard taken by one thread
// at a time. A shard keeps with each name where it first occurs in the order
// ReadInOrder would meet it, whichever thread met it first; counting the names
// that occur before a name then gives it the id ReadInOrder gives it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tasks.h"
#include "scan/board_snapshot.h"
#include "scan/name_pool.h"

namespace qb {

struct ScanRun;
struct ScanSettings;

// Shards by the top bits of a name's hash: enough that threads seldom wait
// for one another, few enough that each index spreads a batch over each.
inline constexpr unsigned kNameShardBits = 6;
inline constexpr std::size_t kNameShards = std::size_t{1} << kNameShardBits;

// A comparable form, made from a name of one shard, to be interned in the
// shard of its own hash.
struct FormStep {
  std::uint64_t step;
  std::uint32_t from;  // the local id of the name it is the form of
  std::uint32_t hash;
  std::uint32_t offset;  // in NameShard::forms
  std::uint32_t length;
};

// Apart from one another in memory: each is written by its own thread.
struct alignas(64) NameShard {
  std::mutex mutex;  // held by the thread adding names, while the indexes are read
  NamePool pool;     // the shard's names, by local id
  // By local id: the first step at which the name occurs (see StepOf).
  std::vector<std::uint64_t> first_steps;
  std::uint32_t stored = 0;        // local ids below are names of records; the others only comparable forms
  std::vector<std::uint32_t> ids;  // by local id: the board's id
  // With /NOEXT: by local id below `stored`, the comparable form's shard and
  // local id (a ShardRef); and the comparable forms sent to other shards.
  std::vector<std::uint32_t> comparable;
  std::string forms;
  std::vector<FormStep> steps;  // by the shard they go to
  std::vector<std::uint32_t> step_starts;
};

// The records with a name queued for one shard; the names lie in the reading
// thread's buffer.
struct NameQueue {
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> hashes;
  std::vector<std::uint32_t> records;
  std::vector<std::uint32_t> locals;  // room for their local ids
};

// What one thread keeps from file to file.
struct ThreadReading {
  std::vector<NameQueue> queues = std::vector<NameQueue>(kNameShards);
};

struct ThreadedLoad {
  ThreadedLoad(ScanRun& run_state, BoardSnapshot& snapshot, unsigned threads)
      : state(run_state), board(snapshot), readings(threads), team(threads) {}

  ScanRun& state;
  BoardSnapshot& board;
  std::vector<std::uint32_t> areas;   // of the indexes read, in the order ReadInOrder reads them
  std::atomic<bool> reserved{false};  // room has been made in the shards
  std::vector<NameShard> shards = std::vector<NameShard>(kNameShards);
  std::vector<ThreadReading> readings;  // by thread
  // Last, so that its threads have ended before the shards are freed: freeing
  // memory while they run makes the system stop them all to forget it.
  TaskTeam team;
};

// Reads the indexes of `areas` into the snapshot, each entry naming its
// name's shard and local id for now. Gives false when it stopped at
// StopRequested(), the snapshot unfinished.
bool ReadOnThreads(ThreadedLoad& load, std::span<const std::uint32_t> areas);
// Then gives every name its id: fills the pool, the entries' ids and with
// /NOEXT comparable_of, as ReadInOrder would have. Gives false when it
// stopped at StopRequested().
bool GiveIdsOnThreads(ThreadedLoad& load);

}  // namespace qb
