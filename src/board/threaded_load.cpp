#include "board/threaded_load.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "board/index_reading.h"
#include "board/name_rules.h"
#include "board/scan_run.h"
#include "board/until_stopped.h"
#include "platform/file_ops.h"
#include "platform/signals.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "radata/records.h"

namespace qb {

namespace {

// The bytes of a typical name, for reserving room.
constexpr std::size_t kNameBytesGuess = 16;

// The most indexes that one task gives their names.
constexpr std::size_t kIndexesATask = 16;

// The queued names of one index into shard `s`, all at once, so that their
// slots are fetched ahead.
void AddQueued(const Sharding& sharding, NameShard& shard, NameQueue& queue, ShardedIds& sharded,
               std::size_t s) {
  if (shard.pool.Size() + queue.names.size() > sharding.MostLocals())
    throw std::length_error("more names in one shard than it numbers");
  queue.locals.resize(queue.names.size());
  shard.pool.InternEach(queue.names, queue.hashes.data(), queue.locals.data());
  for (std::size_t k = 0; k < queue.names.size(); ++k)
    sharded.Set(queue.records[k], sharding.Sharded(s, queue.locals[k]));
  queue.names.clear();
  queue.hashes.clear();
  queue.records.clear();
}

// The queued names go to their shards, each taken once for all of its own;
// a shard another thread holds is left for a second round, so threads seldom
// wait for one another.
void EmptyQueues(ThreadedLoad& load, ThreadReading& reading, ShardedIds& sharded) {
  for (std::size_t s = 0; s < load.shards.size(); ++s) {
    if (reading.queues[s].names.empty()) continue;
    std::unique_lock<std::mutex> lock(load.shards[s].mutex, std::try_to_lock);
    if (lock.owns_lock()) AddQueued(load.sharding, load.shards[s], reading.queues[s], sharded, s);
  }
  for (std::size_t s = 0; s < load.shards.size(); ++s) {
    if (reading.queues[s].names.empty()) continue;
    const std::lock_guard<std::mutex> lock(load.shards[s].mutex);
    AddQueued(load.sharding, load.shards[s], reading.queues[s], sharded, s);
  }
}

// With the names kept: each record's name kept for its shard, and the shard noted.
void KeepRecords(ThreadedLoad& load, ThreadReading& reading, IndexSnapshot& read, ShardNumbers& shards,
                 std::span<const std::uint8_t> records) {
  ForEachIndexName(records, [&](std::string_view name) {
    if (name.empty()) {
      shards.push_back(ShardNumber::None());
      return;
    }
    const std::uint32_t hash = NamePool::Hash(name);
    const std::size_t shard = load.sharding.Of(hash);
    KeptNames& kept = reading.kept[shard];
    kept.bytes.push_back(static_cast<char>(name.size()));
    kept.bytes.append(name);
    kept.hashes.push_back(hash);
    shards.push_back({static_cast<std::uint32_t>(shard)});
    ++read.named;
  });
}

// Interning as they are read: each record's name queued for its shard, and
// the queues then interned, giving each its sharded id.
void InternRecords(ThreadedLoad& load, ThreadReading& reading, IndexSnapshot& read, ShardedIds& sharded,
                   std::span<const std::uint8_t> records) {
  ForEachIndexName(records, [&](std::string_view name) {
    if (!name.empty()) {
      const std::uint32_t hash = NamePool::Hash(name);
      NameQueue& queue = reading.queues[load.sharding.Of(hash)];
      queue.names.push_back(name);
      queue.hashes.push_back(hash);
      queue.records.push_back(static_cast<std::uint32_t>(sharded.size()));
      ++read.named;
    }
    sharded.push_back(ShardedId::None());
  });
  EmptyQueues(load, reading, sharded);
}

// Room in every shard for the names that `read` indexes of `expected`
// foretell, each shard's made by one thread: its table is written at once,
// and nothing grows by copies while the rest is read (growing, many threads
// wait on one another in the system's memory map). Room for names not met
// costs address space only, but a table too large is memory written, so the
// guess is capped: about 32 MiB of tables.
void ReserveShards(ThreadedLoad& load, std::size_t read, std::size_t expected) {
  constexpr std::uint64_t kMostNamesGuessed = std::uint64_t{1} << 22;
  std::uint64_t named = 0;
  for (std::size_t k = 0; k < read; ++k) named += load.board.Index(load.areas[k]).named;
  const auto guess = static_cast<std::size_t>(std::min(named * expected / read, kMostNamesGuessed));
  const std::size_t names = guess / load.shards.size();
  load.team.Run(load.shards.size(), [&](std::size_t s, unsigned) {
    load.shards[s].pool.Reserve(names, names * kNameBytesGuess);
  });
}

// Index k of load.areas, read by the thread whose room is `reading`. Gives
// false when it stopped at StopRequested(). With `left` given, an index that
// cannot be opened for want of file descriptors is left unread and `*left`
// set: the other threads' files may hold them.
bool ReadIndexOnThread(ThreadedLoad& load, std::size_t k, ThreadReading& reading, bool* left = nullptr) {
  if (StopRequested()) return false;
  const AreaNumber area = load.areas[k];
  // The snapshot and the names filled here and moved into place at the end:
  // those of indexes that other threads fill lie side by side, and each
  // record would write there.
  IndexSnapshot read;
  read.loaded = true;
  std::optional<RecordFile> file = OpenIndexFile(load.state.BoardFiles, area.value);
  if (!file && left != nullptr && LacksDescriptors(errno)) {
    *left = true;
    return true;
  }
  ShardNumbers shards;
  ShardedIds sharded;
  if (file) {
    read.opened = true;
    bool whole;
    if (load.keep_names)
      whole = ReadIndex(*file, read, shards, [&](std::span<const std::uint8_t> records) {
        KeepRecords(load, reading, read, shards, records);
      });
    else
      whole = ReadIndex(*file, read, sharded, [&](std::span<const std::uint8_t> records) {
        InternRecords(load, reading, read, sharded, records);
      });
    if (!whole) return false;
  }
  load.board.indexes[area.value - 1] = std::move(read);
  if (load.keep_names) {
    load.shard_numbers[k] = std::move(shards);
    reading.order.push_back(static_cast<std::uint32_t>(k));
  } else {
    load.sharded_ids[k] = std::move(sharded);
  }
  return true;
}

// The names kept for shard `s` by every thread, interned in turn,
// a batch at a time so that their slots are fetched ahead: each thread's
// kept hashes become, in their room, the names' local ids.
void InternKept(ThreadedLoad& load, std::size_t s) {
  NameShard& shard = load.shards[s];
  std::size_t names = 0, bytes = 0;
  for (const ThreadReading& reading : load.readings) {
    names += reading.kept[s].hashes.size();
    bytes += reading.kept[s].bytes.size() - reading.kept[s].hashes.size();  // less a length byte a name
  }
  if (shard.pool.Size() + names > load.sharding.MostLocals())
    throw std::length_error("more names in one shard than it numbers");
  shard.pool.Reserve(names, bytes);
  constexpr std::size_t kBatch = 4096;
  std::vector<std::string_view> batch;
  batch.reserve(kBatch);
  for (ThreadReading& reading : load.readings) {
    KeptNames& kept = reading.kept[s];
    // The hashes, then in turn the local ids: the pool reads each hash before
    // the id that takes its place is written.
    std::vector<std::uint32_t> room = std::move(kept.hashes);
    const char* next = kept.bytes.data();
    for (std::size_t first = 0; first < room.size(); first += kBatch) {
      // A batch is as many names as a stop check is.
      if (StopRequested()) return;
      const std::size_t end = std::min(room.size(), first + kBatch);
      batch.clear();
      for (std::size_t k = first; k < end; ++k) {
        const auto length = static_cast<unsigned char>(*next);
        batch.emplace_back(next + 1, length);
        next += 1 + length;
      }
      shard.pool.InternEach(batch, room.data() + first, room.data() + first);
    }
    kept.locals = std::move(room);
    kept.bytes = {};
  }
}

// With the names kept: the records of the indexes that the thread of
// `reading` read get, in place of their names' shards, their sharded ids,
// each local id taken from its shard's kept names in the order it read them.
// Stops early, at StopRequested(), every few thousand records.
void PutKeptShardedIds(ThreadedLoad& load, ThreadReading& reading) {
  std::vector<std::size_t> next(load.shards.size(), 0);
  for (const std::uint32_t k : reading.order) {
    std::optional<ShardedIds> sharded =
        Remade<ShardedId>(std::move(load.shard_numbers[k]), [&](ShardNumber shard) {
          if (shard.IsNone()) return ShardedId::None();
          return load.sharding.Sharded(shard.value, reading.kept[shard.value].locals[next[shard.value]++]);
        });
    if (!sharded) return;
    load.sharded_ids[k] = std::move(*sharded);
  }
  for (KeptNames& kept : reading.kept) kept.locals = {};
}

// With comparable forms: the form of each name of shard `s` (an excluded
// name has none), each form that differs from its name sent to the shard of
// its own hash. Stops early, the shard unfinished, at StopRequested(), looked
// at every few thousand names and every so many exclusion patterns.
void MakeForms(const ScanSettings& settings, ThreadedLoad& load, std::size_t s) {
  const Sharding& sharding = load.sharding;
  NameShard& shard = load.shards[s];
  shard.stored = shard.pool.Size();
  shard.comparable.resize(shard.stored);
  std::vector<SentForm> sent;
  const bool whole = EachUntilStopped(std::uint32_t{0}, shard.stored, [&](std::uint32_t local) {
    const std::string_view name = shard.pool.Name(local);
    const std::optional<bool> compared = IsComparedNameUnlessStopped(settings, name);
    if (!compared) return false;
    if (!*compared) {
      shard.comparable[local] = kNeverCompared;
      return true;
    }
    const std::string form = ComparableName(settings, name);
    if (form == name) {
      shard.comparable[local] = sharding.Sharded(s, local);
      return true;
    }
    sent.push_back({local, NamePool::Hash(form), static_cast<std::uint32_t>(shard.forms.size()),
                    static_cast<std::uint32_t>(form.size())});
    shard.forms.append(form);
    return true;
  });
  if (!whole) return;
  shard.sent_starts.assign(sharding.Count() + 1, 0);
  for (const SentForm& form : sent) ++shard.sent_starts[sharding.Of(form.hash) + 1];
  for (std::size_t t = 0; t < sharding.Count(); ++t) shard.sent_starts[t + 1] += shard.sent_starts[t];
  std::vector<std::uint32_t> next(shard.sent_starts.begin(), shard.sent_starts.end() - 1);
  shard.sent.resize(sent.size());
  for (const SentForm& form : sent) shard.sent[next[sharding.Of(form.hash)]++] = form;
}

// The forms sent to shard `t`. Each name has one form, so each entry of
// `comparable` is written by one thread only.
void InternForms(ThreadedLoad& load, std::size_t t) {
  NameShard& shard = load.shards[t];
  for (NameShard& from : load.shards) {
    for (std::uint32_t k = from.sent_starts[t]; k < from.sent_starts[t + 1]; ++k) {
      const SentForm& form = from.sent[k];
      const std::string_view text(from.forms.data() + form.offset, form.length);
      from.comparable[form.from] = load.sharding.Sharded(t, shard.pool.Intern(text, form.hash));
    }
  }
}

// The board's id of the name whose sharded id is `sharded`, `firsts` giving
// each shard's first id.
NameId IdOf(const Sharding& sharding, const NameId* firsts, ShardedId sharded) {
  return {firsts[sharding.ShardOf(sharded)].value + sharding.LocalOf(sharded)};
}

// The id of each name of shard `s`, and of its form, or none for a name never
// compared. The ids of forms that are no stored name keep none.
void FillComparableOf(ThreadedLoad& load, const std::vector<NameId>& firsts, std::size_t s) {
  const NameShard& shard = load.shards[s];
  const std::uint32_t first = firsts[s].value;
  for (std::uint32_t local = 0; local < shard.stored; ++local) {
    const ShardedId form = shard.comparable[local];
    load.board.comparable_of[first + local] =
        form == kNeverCompared ? NameId::None() : IdOf(load.sharding, firsts.data(), form);
  }
}

// Index k of load.areas gets its names, in the room of their sharded ids.
// Stops early, at StopRequested(), every few thousand records.
void PutIds(ThreadedLoad& load, const std::vector<NameId>& firsts, std::size_t k) {
  // Taken by value, so that the loop need not read them again after each
  // value it writes.
  const auto id_of = [empty_name = load.board.empty_name, sharding = load.sharding,
                      first_ids = firsts.data()](ShardedId sharded) {
    return sharded.IsNone() ? empty_name : IdOf(sharding, first_ids, sharded);
  };
  std::optional<RoomArray<NameId, NameId>> names = Remade<NameId>(std::move(load.sharded_ids[k]), id_of);
  if (names) load.board.indexes[load.areas[k].value - 1].names = std::move(*names).TakeRoom();
}

}  // namespace

ThreadedLoad::ThreadedLoad(ScanRun& run_state, BoardSnapshot& snapshot, TaskTeam& threads)
    : state(run_state),
      board(snapshot),
      team(threads),
      sharding{NameShardBits(threads.Threads())},
      keep_names(threads.Threads() >= kLeastThreadsKeepingNames),
      shards(sharding.Count()),
      readings(threads.Threads()) {
  for (ThreadReading& reading : readings) {
    if (keep_names)
      reading.kept.resize(sharding.Count());
    else
      reading.queues.resize(sharding.Count());
  }
}

// Gives false when it stopped at StopRequested(). An index that found no
// file descriptor free on a team of threads is read again on the calling
// thread once the others hold none, as one thread would have read it.
bool ReadEach(ThreadedLoad& load, std::size_t first, std::size_t count) {
  std::atomic<bool> stopped{false};
  std::vector<std::uint8_t> left(load.team.Threads() > 1 ? count : 0);
  load.team.Run(count, [&](std::size_t k, unsigned thread) {
    bool left_unread = false;
    if (!stopped &&
        !ReadIndexOnThread(load, first + k, load.readings[thread], left.empty() ? nullptr : &left_unread))
      stopped = true;
    if (left_unread) left[k] = 1;
  });
  for (std::size_t k = 0; k < left.size() && !stopped; ++k)
    if (left[k] != 0 && !ReadIndexOnThread(load, first + k, load.readings[0])) stopped = true;
  return !stopped;
}

// Interning as they read, the threads read their first indexes, one a
// thread, before the others to size the shards for all of them; keeping the
// names, each shard is sized once all are in.
bool ReadOnThreads(ThreadedLoad& load, std::span<const AreaNumber> areas) {
  std::size_t first = load.areas.size();
  load.areas.insert(load.areas.end(), areas.begin(), areas.end());
  if (load.keep_names)
    load.shard_numbers.resize(load.areas.size());
  else
    load.sharded_ids.resize(load.areas.size());
  if (!load.keep_names && !load.reserved && !areas.empty()) {
    const std::size_t sample = std::min<std::size_t>(areas.size(), load.team.Threads());
    if (!ReadEach(load, first, sample)) return false;
    ReserveShards(load, first + sample, load.board.areas_in_use.size());
    load.reserved = true;
    first += sample;
  }
  return ReadEach(load, first, load.areas.size() - first);
}

bool NumberNames(ThreadedLoad& load) {
  const auto each_shard = [&](auto step) {
    return RunUntilStopped(load.team, load.shards.size(), [&](std::size_t s, unsigned) { step(s); });
  };
  if (load.keep_names) {
    if (!each_shard([&](std::size_t s) { InternKept(load, s); })) return false;
    load.sharded_ids.resize(load.areas.size());
    if (!RunUntilStopped(load.team, load.readings.size(),
                         [&](std::size_t t, unsigned) { PutKeptShardedIds(load, load.readings[t]); }))
      return false;
    load.shard_numbers = {};
  }
  const ScanSettings& settings = load.state.Settings;
  const bool forms = NeedsComparableForms(settings);
  if (forms && !each_shard([&](std::size_t s) { MakeForms(settings, load, s); })) return false;
  if (forms && !each_shard([&](std::size_t t) { InternForms(load, t); })) return false;

  // By shard: the board's id of its first name.
  std::vector<NameId> firsts(load.shards.size());
  for (std::size_t s = 0; s < load.shards.size(); ++s)
    firsts[s] = load.board.names.AddPool(std::move(load.shards[s].pool));
  if (forms) {
    load.board.comparable_of.assign(load.board.names.Size(), NameId::None());
    if (!each_shard([&](std::size_t s) { FillComparableOf(load, firsts, s); })) return false;
  }
  // A run of indexes a task, so that the snapshots and arrays side by side
  // that the tasks write are mostly written by one thread; short enough
  // that the threads still share the indexes out.
  const std::size_t indexes = load.areas.size();
  const std::size_t run = std::clamp<std::size_t>(indexes / (4 * load.team.Threads()), 1, kIndexesATask);
  const bool whole = RunUntilStopped(load.team, (indexes + run - 1) / run, [&](std::size_t t, unsigned) {
    for (std::size_t k = t * run; k < std::min(indexes, (t + 1) * run); ++k) PutIds(load, firsts, k);
  });
  load.sharded_ids = {};
  return whole;
}

}  // namespace qb
