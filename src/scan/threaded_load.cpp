#include "scan/threaded_load.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <stdexcept>

#include "platform/signals.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "radata/records.h"
#include "scan/index_reading.h"
#include "scan/name_rules.h"
#include "scan/scan.h"
#include "scan/scan_run.h"

namespace qb {

namespace {

// A name's shard and local id in one number, as the entries hold it while
// the indexes are read; kNoName stands for the empty name.
constexpr unsigned kLocalBits = 32 - kNameShardBits;
constexpr std::uint32_t kMostLocals = (std::uint32_t{1} << kLocalBits) - 1;  // kNoName stays free
std::uint32_t ShardRef(std::size_t shard, std::uint32_t local) {
  return static_cast<std::uint32_t>(shard << kLocalBits) | local;
}
std::size_t ShardOfRef(std::uint32_t ref) {
  return ref >> kLocalBits;
}
std::uint32_t LocalOfRef(std::uint32_t ref) {
  return ref & ((std::uint32_t{1} << kLocalBits) - 1);
}
std::size_t ShardOf(std::uint32_t hash) {
  return hash >> (32 - kNameShardBits);
}
// The form of a name that is never compared (excluded), in place of a ShardRef.
constexpr std::uint32_t kNeverCompared = kNoName;

// The steps of ReadInOrder, in its order: index k (counted in the order the
// indexes are read), then its names (kind 0) before its comparable forms
// (kind 1), each by record.
std::uint64_t StepOf(std::size_t index, unsigned kind, std::uint32_t record) {
  return std::uint64_t{index} << 33 | std::uint64_t{kind} << 32 | record;
}
constexpr std::uint64_t kFormStep = std::uint64_t{1} << 32;  // added to a name's step

// The bytes of a typical name, for reserving room.
constexpr std::size_t kNameBytesGuess = 16;

void KeepFirstStep(NameShard& shard, std::uint32_t local, std::uint64_t step) {
  shard.first_steps[local] = std::min(shard.first_steps[local], step);
}

// A name met at `step`: its local id in the shard, which keeps the earliest
// step at which any thread met it.
std::uint32_t AddName(NameShard& shard, std::string_view name, std::uint32_t hash, std::uint64_t step) {
  const std::uint32_t local = shard.pool.Intern(name, hash);
  shard.first_steps.resize(shard.pool.Size(), UINT64_MAX);
  KeepFirstStep(shard, local, step);
  return local;
}

// The queued names of index `index` into shard `s`, all at once, so that
// their slots are fetched ahead. Room for their steps comes first: memory
// running out then leaves the shard whole for the threads that go on until
// they stop.
void AddQueued(NameShard& shard, NameQueue& queue, std::size_t index, IndexSnapshot& read, std::size_t s) {
  std::vector<std::uint64_t>& steps = shard.first_steps;
  if (steps.size() + queue.names.size() > kMostLocals)
    throw std::length_error("more names in one shard than it numbers");
  if (steps.capacity() < steps.size() + queue.names.size())
    steps.reserve(std::max(steps.size() * 2, steps.size() + queue.names.size()));
  queue.locals.resize(queue.names.size());
  try {
    shard.pool.InternEach(queue.names, queue.hashes.data(), queue.locals.data());
  } catch (...) {
    steps.resize(shard.pool.Size(), UINT64_MAX);
    throw;
  }
  steps.resize(shard.pool.Size(), UINT64_MAX);
  for (std::size_t k = 0; k < queue.names.size(); ++k) {
    KeepFirstStep(shard, queue.locals[k], StepOf(index, 0, queue.records[k]));
    read.names[queue.records[k]] = ShardRef(s, queue.locals[k]);
  }
  queue.names.clear();
  queue.hashes.clear();
  queue.records.clear();
}

// The queued names go to their shards, each taken once for all of its own;
// a shard another thread holds is left for a second round, so threads seldom
// wait for one another.
void EmptyQueues(ThreadedLoad& load, ThreadReading& reading, std::size_t index, IndexSnapshot& read) {
  for (std::size_t s = 0; s < kNameShards; ++s) {
    if (reading.queues[s].names.empty()) continue;
    std::unique_lock<std::mutex> lock(load.shards[s].mutex, std::try_to_lock);
    if (lock.owns_lock()) AddQueued(load.shards[s], reading.queues[s], index, read, s);
  }
  for (std::size_t s = 0; s < kNameShards; ++s) {
    if (reading.queues[s].names.empty()) continue;
    const std::lock_guard<std::mutex> lock(load.shards[s].mutex);
    AddQueued(load.shards[s], reading.queues[s], index, read, s);
  }
}

void AddRecords(ThreadedLoad& load, ThreadReading& reading, std::size_t index, IndexSnapshot& read,
                std::span<const std::uint8_t> records) {
  ForEachIndexName(records, [&](std::string_view name) {
    if (!name.empty()) {
      const std::uint32_t hash = NamePool::Hash(name);
      NameQueue& queue = reading.queues[ShardOf(hash)];
      queue.names.push_back(name);
      queue.hashes.push_back(hash);
      queue.records.push_back(read.Records());
      ++read.named;
    }
    read.names.push_back(kNoName);
  });
  EmptyQueues(load, reading, index, read);
}

// The first index read with names tells about what the others hold: room
// for that many in each shard saves the shards from growing by copies, which
// on many threads wait on one another in the system's memory map. Room not
// used costs address space only.
void ReserveShards(ThreadedLoad& load, const IndexSnapshot& first) {
  constexpr std::size_t kMostNamesGuessed = std::size_t{1} << 26;
  const std::size_t names = std::min(load.areas.size() * first.named, kMostNamesGuessed) / kNameShards;
  for (NameShard& shard : load.shards) {
    const std::lock_guard<std::mutex> lock(shard.mutex);
    shard.pool.Reserve(names, names * kNameBytesGuess);
    try {
      shard.first_steps.reserve(names);
    } catch (const std::exception&) {
    }
  }
}

// Index k of load.areas, read by the thread whose room is `reading`. Gives
// false when it stopped at StopRequested().
bool ReadIndexOnThread(ThreadedLoad& load, std::size_t k, ThreadReading& reading) {
  if (StopRequested()) return false;
  const std::uint32_t area = load.areas[k];
  // Filled here and moved into place at the end: the snapshots of areas that
  // other threads fill lie side by side, and each record would write here.
  IndexSnapshot read;
  read.loaded = true;
  if (std::optional<RecordFile> file = OpenIndexFile(load.state.BoardFiles, area)) {
    read.opened = true;
    const bool whole = ReadIndex(*file, read, [&](std::span<const std::uint8_t> records) {
      AddRecords(load, reading, k, read, records);
    });
    if (!whole) return false;
    if (read.named > 0 && !load.reserved.exchange(true)) ReserveShards(load, read);
  }
  load.board.indexes[area - 1] = std::move(read);
  return true;
}

// Where each index's steps begin when every step of the board is numbered
// in order: index k's names take 2 * records_before[k] + record, its
// comparable forms that plus the index's records.
struct StepNumbers {
  std::vector<std::uint64_t> records_before;  // by index, plus the end
  std::uint64_t Number(std::uint64_t step) const {
    const std::size_t index = step >> 33;
    const std::uint64_t kind = (step >> 32) & 1;
    const std::uint64_t records = records_before[index + 1] - records_before[index];
    return 2 * records_before[index] + kind * records + (step & 0xFFFFFFFF);
  }
};

struct Ids {
  Ids(ThreadedLoad& loading) : load(loading) {}

  ThreadedLoad& load;
  StepNumbers numbers;
  // A bit for each numbered step at which a name occurs first, and by word
  // of them the id of the first such name in the word.
  std::vector<std::atomic<std::uint64_t>> firsts;
  std::vector<std::uint32_t> first_ids;
  std::uint32_t count = 0;  // ids given, the empty name's included

  std::uint32_t IdAt(std::uint64_t number) const {
    const std::uint64_t below = (std::uint64_t{1} << (number % 64)) - 1;
    const std::uint64_t word = firsts[number / 64].load(std::memory_order_relaxed);
    return first_ids[number / 64] + static_cast<std::uint32_t>(std::popcount(word & below));
  }
};

// Where NeedsComparableForms: the comparable form of each name of shard `s`
// (an excluded name has none), to be interned
// after the names of the index where the name first occurs, grouped by the
// shard it goes to.
void MakeFormSteps(const ScanSettings& settings, ThreadedLoad& load, std::size_t s) {
  NameShard& shard = load.shards[s];
  shard.stored = shard.pool.Size();
  shard.comparable.resize(shard.stored);
  std::vector<FormStep> steps;
  for (std::uint32_t local = 0; local < shard.stored; ++local) {
    const std::string_view name = shard.pool.Name(local);
    if (!IsComparedName(settings, name)) {
      shard.comparable[local] = kNeverCompared;
      continue;
    }
    const std::string form = ComparableName(settings, name);
    if (form == name) {
      shard.comparable[local] = ShardRef(s, local);
      continue;
    }
    steps.push_back({shard.first_steps[local] + kFormStep, local, NamePool::Hash(form),
                     static_cast<std::uint32_t>(shard.forms.size()),
                     static_cast<std::uint32_t>(form.size())});
    shard.forms.append(form);
  }
  shard.step_starts.assign(kNameShards + 1, 0);
  for (const FormStep& step : steps) ++shard.step_starts[ShardOf(step.hash) + 1];
  for (std::size_t t = 0; t < kNameShards; ++t) shard.step_starts[t + 1] += shard.step_starts[t];
  std::vector<std::uint32_t> next(shard.step_starts.begin(), shard.step_starts.end() - 1);
  shard.steps.resize(steps.size());
  for (const FormStep& step : steps) shard.steps[next[ShardOf(step.hash)]++] = step;
}

// With /NOEXT: the comparable forms that belong in shard `t`. Each name has
// one form, so each entry of `comparable` is written by one thread only.
void InternForms(ThreadedLoad& load, std::size_t t) {
  NameShard& shard = load.shards[t];
  for (NameShard& from : load.shards) {
    for (std::uint32_t k = from.step_starts[t]; k < from.step_starts[t + 1]; ++k) {
      const FormStep& step = from.steps[k];
      const std::string_view form(from.forms.data() + step.offset, step.length);
      from.comparable[step.from] = ShardRef(t, AddName(shard, form, step.hash, step.step));
    }
  }
}

void MarkFirstSteps(Ids& ids, std::size_t s) {
  for (const std::uint64_t step : ids.load.shards[s].first_steps) {
    const std::uint64_t number = ids.numbers.Number(step);
    ids.firsts[number / 64].fetch_or(std::uint64_t{1} << (number % 64), std::memory_order_relaxed);
  }
}

void CountFirstSteps(Ids& ids) {
  ids.first_ids.resize(ids.firsts.size());
  std::uint64_t id = ids.load.board.names.Size();  // after the empty name
  for (std::size_t w = 0; w < ids.firsts.size(); ++w) {
    ids.first_ids[w] = static_cast<std::uint32_t>(id);
    id += static_cast<std::uint64_t>(std::popcount(ids.firsts[w].load(std::memory_order_relaxed)));
  }
  if (id >= UINT32_MAX) throw std::length_error("more names than their ids hold");
  ids.count = static_cast<std::uint32_t>(id);
}

void GiveShardIds(Ids& ids, std::size_t s) {
  NameShard& shard = ids.load.shards[s];
  shard.ids.resize(shard.first_steps.size());
  for (std::size_t local = 0; local < shard.ids.size(); ++local)
    shard.ids[local] = ids.IdAt(ids.numbers.Number(shard.first_steps[local]));
}

void FillComparableOf(ThreadedLoad& load, std::size_t s) {
  const NameShard& shard = load.shards[s];
  for (std::uint32_t local = 0; local < shard.stored; ++local) {
    const std::uint32_t form = shard.comparable[local];
    load.board.comparable_of[shard.ids[local]] =
        form == kNeverCompared ? kNoName : load.shards[ShardOfRef(form)].ids[LocalOfRef(form)];
  }
}

// Calls each(part, first, end) for parts of [0, count) on the load's
// threads: as many parts as threads, so that each thread writes memory of its
// own. Pages written by several at once fault over and over.
template <typename Each>
void EachPart(ThreadedLoad& load, std::size_t count, Each each) {
  const std::size_t parts = load.team.Threads();
  load.team.Run(parts, [&](std::size_t p, unsigned) { each(p, count * p / parts, count * (p + 1) / parts); });
}

// The pool takes the shards' names in the order of their ids, each part of
// the ids placed by one thread once the bytes before each part are known.
void FillPool(ThreadedLoad& load, const Ids& ids) {
  NamePool& pool = load.board.names;
  const std::uint32_t first = pool.Size();
  std::vector<std::uint32_t> sources(ids.count - first);  // by id - first: its ShardRef
  load.team.Run(kNameShards, [&](std::size_t s, unsigned) {
    const NameShard& shard = load.shards[s];
    for (std::uint32_t local = 0; local < shard.ids.size(); ++local)
      sources[shard.ids[local] - first] = ShardRef(s, local);
  });
  const auto name_of = [&](std::uint32_t source) {
    return load.shards[ShardOfRef(source)].pool.Name(LocalOfRef(source));
  };
  std::vector<std::size_t> offsets(load.team.Threads() + 1, 0);  // by part, then its first byte
  EachPart(load, sources.size(), [&](std::size_t p, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) offsets[p + 1] += name_of(sources[k]).size();
  });
  offsets[0] = pool.Bytes();
  for (std::size_t p = 1; p < offsets.size(); ++p) offsets[p] += offsets[p - 1];
  pool.AddNames(sources.size(), offsets.back() - offsets.front());
  EachPart(load, sources.size(), [&](std::size_t p, std::size_t begin, std::size_t end) {
    std::size_t offset = offsets[p];
    for (std::size_t k = begin; k < end; ++k) {
      const std::string_view name = name_of(sources[k]);
      pool.Place(static_cast<std::uint32_t>(first + k), offset, name);
      offset += name.size();
    }
  });
}

// Stops early, at StopRequested(), every few thousand entries.
void PutIds(ThreadedLoad& load, std::size_t k) {
  std::vector<std::uint32_t>& names = load.board.indexes[load.areas[k] - 1].names;
  for (std::size_t position = 0; position < names.size(); ++position) {
    if (position % kRecordsBetweenStopChecks == 0 && StopRequested()) return;
    const std::uint32_t name = names[position];
    names[position] =
        name == kNoName ? load.board.empty_name : load.shards[ShardOfRef(name)].ids[LocalOfRef(name)];
  }
}

}  // namespace

bool ReadOnThreads(ThreadedLoad& load, std::span<const std::uint32_t> areas) {
  const std::size_t first = load.areas.size();
  load.areas.insert(load.areas.end(), areas.begin(), areas.end());
  std::atomic<bool> stopped{false};
  load.team.Run(areas.size(), [&](std::size_t k, unsigned thread) {
    if (!stopped && !ReadIndexOnThread(load, first + k, load.readings[thread])) stopped = true;
  });
  return !stopped;
}

bool GiveIdsOnThreads(ThreadedLoad& load) {
  const auto each_shard = [&](auto step) {
    load.team.Run(kNameShards, [&](std::size_t s, unsigned) { step(s); });
    return !StopRequested();
  };
  const bool forms = NeedsComparableForms(load.state.Settings);
  if (forms && !each_shard([&](std::size_t s) { MakeFormSteps(load.state.Settings, load, s); })) return false;
  if (forms && !each_shard([&](std::size_t t) { InternForms(load, t); })) return false;

  Ids ids(load);
  ids.numbers.records_before.push_back(0);
  std::uint64_t named = 0;
  for (const std::uint32_t area : load.areas) {
    ids.numbers.records_before.push_back(ids.numbers.records_before.back() +
                                         load.board.Index(area).Records());
    named += load.board.Index(area).named;
  }
  ids.firsts = std::vector<std::atomic<std::uint64_t>>((2 * ids.numbers.records_before.back() + 63) / 64);
  if (!each_shard([&](std::size_t s) { MarkFirstSteps(ids, s); })) return false;
  CountFirstSteps(ids);
  if (!each_shard([&](std::size_t s) { GiveShardIds(ids, s); })) return false;
  // As ReadInOrder leaves it: by id once there is a name, kNoName for a
  // comparable form that no record holds.
  if (forms && named > 0) {
    load.board.comparable_of.assign(ids.count, kNoName);
    if (!each_shard([&](std::size_t s) { FillComparableOf(load, s); })) return false;
  }
  FillPool(load, ids);
  load.team.Run(load.areas.size(), [&](std::size_t k, unsigned) { PutIds(load, k); });
  return !StopRequested();
}

}  // namespace qb
