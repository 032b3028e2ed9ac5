// LoadBoard's reading of the indexes on a team of threads. Each thread reads
// one index file at a time; its names go to shards by hash. A few threads
// intern each batch of names as they read them, each shard taken by one
// thread at a time. Many threads keep the names they read for each shard
// apart instead, and once every index is in, each shard interns all of its
// names on one thread: a shard's table then stays in one core's cache, where
// interning as the files come in moves it from core to core for every batch.
// Meanwhile the load keeps each record's name as its shard and local id (or,
// with the names kept, its shard), in arrays of its own that become the
// indexes' names. The shards' pools then become the board's name table as
// they are: a name's id is its shard's first id plus its id in the shard.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_snapshot.h"
#include "board/ids.h"
#include "platform/room_array.h"
#include "text/name_pool.h"

namespace qb {

struct ScanRun;
class TaskTeam;

// Shards by the top bits of a name's hash: about four a thread, so that the
// threads seldom wait for one another, and at most 64, so that each index
// still spreads a batch over each. One thread interns into one, as sorting its
// names out by shard only costs it time (bench/README.md, "Why the loader is
// as it is").
inline constexpr unsigned kMostNameShardBits = 6;
inline unsigned NameShardBits(unsigned threads) {
  if (threads == 1) return 0;
  unsigned bits = 0;
  while (bits < kMostNameShardBits && (1u << bits) < 4 * threads) ++bits;
  return bits;
}

// Keeping the names costs a copy of them, which pays once the shards move
// between many cores (bench/README.md).
inline constexpr unsigned kLeastThreadsKeepingNames = 8;

// A shard of the names, by the top bits of their hash.
using ShardNumber = Id<struct ShardKind>;
// A name's shard and its id in that shard's pool (its local id), in one
// number: what a record's name is until every shard is numbered.
using ShardedId = Id<struct ShardedKind>;
// A name's form that is never compared (excluded), in place of a sharded id.
inline constexpr ShardedId kNeverCompared = ShardedId::None();

// Names go to the shard of the top `bits` bits of their hash; a sharded id
// holds the shard in those bits and the local id below them.
struct Sharding {
  unsigned bits;

  std::size_t Count() const { return std::size_t{1} << bits; }
  std::size_t Of(std::uint32_t hash) const {
    return static_cast<std::size_t>(std::uint64_t{hash} >> (32 - bits));
  }
  ShardedId Sharded(std::size_t shard, std::uint32_t local) const {
    return {static_cast<std::uint32_t>(std::uint64_t{shard} << (32 - bits) | local)};
  }
  std::size_t ShardOf(ShardedId sharded) const {
    return static_cast<std::size_t>(std::uint64_t{sharded.value} >> (32 - bits));
  }
  std::uint32_t LocalOf(ShardedId sharded) const {
    return static_cast<std::uint32_t>(sharded.value & ((std::uint64_t{1} << (32 - bits)) - 1));
  }
  // The names a shard may hold, so that no sharded id is ShardedId::None().
  std::size_t MostLocals() const { return (std::size_t{1} << (32 - bits)) - 1; }
};

// By record of one index: its name's shard (none for the empty name), or its
// sharded id (none for the empty name), in the room of the index's names.
using ShardNumbers = RoomArray<ShardNumber, NameId>;
using ShardedIds = RoomArray<ShardedId, NameId>;

// A comparable form, made from a name of one shard, to be interned in the
// shard of its own hash.
struct SentForm {
  std::uint32_t from;  // the local id of the name it is the form of
  std::uint32_t hash;
  std::uint32_t offset;  // in NameShard::forms
  std::uint32_t length;
};

// Apart from one another in memory: each is written by its own thread.
struct alignas(64) NameShard {
  std::mutex mutex;          // held by the thread adding names, while the indexes are read
  NamePool pool;             // the shard's names, by local id
  std::uint32_t stored = 0;  // local ids below are names of records; the others only comparable forms
  // With comparable forms: by local id below `stored`, the form's sharded id
  // (kNeverCompared for a name never compared); and the forms sent to other
  // shards, by the shard they go to.
  std::vector<ShardedId> comparable;
  std::string forms;
  std::vector<SentForm> sent;
  std::vector<std::uint32_t> sent_starts;
};

// The records with a name queued for one shard, to be interned at once; the
// names lie in the reading thread's buffer.
struct NameQueue {
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> hashes;
  std::vector<std::uint32_t> records;
  std::vector<std::uint32_t> locals;  // room for their local ids
};

// The names one thread read for one shard, in the order it read them, kept
// until the shard interns them.
struct KeptNames {
  std::string bytes;  // back to back, each after a byte of its length (an index name has at most 40)
  std::vector<std::uint32_t> hashes;  // each name's hash (NamePool::Hash)
  // Once the shard has interned them (InternKept), in the room of `hashes`:
  // each name's local id in the shard.
  std::vector<std::uint32_t> locals;
};

// What one thread keeps from file to file.
struct ThreadReading {
  std::vector<NameQueue> queues;     // names interned as they are read: by shard
  std::vector<KeptNames> kept;       // names kept: by shard
  std::vector<std::uint32_t> order;  // names kept: the indexes it read (in ThreadedLoad::areas), in turn
};

struct ThreadedLoad {
  ThreadedLoad(ScanRun& run_state, BoardSnapshot& snapshot, TaskTeam& threads);

  ScanRun& state;
  BoardSnapshot& board;
  TaskTeam& team;
  Sharding sharding;
  bool keep_names;                // interned once all are in (kLeastThreadsKeepingNames)
  std::vector<AreaNumber> areas;  // of the indexes read
  // By index read (as in `areas`): each record's name as far as it is
  // numbered. With the names kept, the reading threads give each its shard
  // (shard_numbers), and NumberNames, once every shard has interned its
  // names, its sharded id; otherwise the reading threads give each its
  // sharded id. NumberNames then gives each index its names in their room,
  // and lets these go.
  std::vector<ShardNumbers> shard_numbers;
  std::vector<ShardedIds> sharded_ids;
  bool reserved = false;  // room has been made in the shards
  std::vector<NameShard> shards;
  std::vector<ThreadReading> readings;  // by thread
};

// Reads the indexes of `areas` into the snapshot, all but their names, which
// the load keeps as their shards (or sharded ids) for now. Gives false when it
// stopped at StopRequested(), the snapshot unfinished.
bool ReadOnThreads(ThreadedLoad& load, std::span<const AreaNumber> areas);
// Then makes the shards the board's name table: interns the names kept, gives the indexes their names and,
// with comparable forms, interns the forms and fills comparable_of. Gives false when it stopped at
// StopRequested().
bool NumberNames(ThreadedLoad& load);

}  // namespace qb
