// The loops of the load that a break or termination signal cuts short. Each
// looks at StopRequested() every so many items, as a board may hold an index
// of a hundred million entries, and gives false when it stopped; the load
// then ends and LoadBoard acts on the signal.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/room_array.h"
#include "platform/signals.h"
#include "platform/tasks.h"

namespace qb {

// The items gone through between two looks at StopRequested().
inline constexpr std::size_t kItemsBetweenStopChecks = 4096;

// body(k) for k in [first, end), in order, until a stop is asked for; a
// body that gives a bool stops the loop, as stopped, by giving false.
template <typename Index, typename Body>
bool EachUntilStopped(Index first, Index end, Body body) {
  for (Index k = first; k < end; ++k) {
    if ((k - first) % kItemsBetweenStopChecks == 0 && StopRequested()) return false;
    if constexpr (std::is_same_v<decltype(body(k)), bool>) {
      if (!body(k)) return false;
    } else {
      body(k);
    }
  }
  return true;
}

// task(k, thread) for k below `count` on the team's threads (a task that
// stops leaves its item unfinished); false when a stop was asked for.
template <typename Body>
bool RunUntilStopped(TaskTeam& team, std::size_t count, Body body) {
  team.Run(count, body);
  return !StopRequested();
}

// The array of next(value) for each value of `from`, in order, in its room:
// each value is read before the one made of it takes its place. Gives
// nullopt, the room dropped, when it stopped at StopRequested().
template <typename To, typename From, typename Room, typename Next>
std::optional<RoomArray<To, Room>> Remade(RoomArray<From, Room> from, Next next) {
  Retyping<To, From, Room> retyping(std::move(from));
  const bool whole = EachUntilStopped(std::size_t{0}, retyping.size(),
                                      [&](std::size_t k) { retyping.Set(k, next(retyping.Old(k))); });
  if (!whole) return std::nullopt;
  return std::move(retyping).Done();
}

}  // namespace qb
