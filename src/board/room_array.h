// An array of one kind of four-byte value whose room, once a phase is done
// with it, passes to the array of the next kind. The load numbers an index's
// names in phases (a shard, then a shard and local id, then the board's id),
// each with an array of its own the size of the index; allocating each anew
// would fault in every page again. So each array keeps its values in the
// elements of a std::vector<Room> (the last phase's own array), copied in and
// out as bytes (std::bit_cast), and Remade hands the room on: no element is
// read as a kind it does not hold.
#pragma once

#include <bit>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "board/until_stopped.h"

namespace qb {

template <typename Kind, typename Room>
class RoomArray {
  static_assert(sizeof(Kind) == sizeof(Room), "a value fills one element of the room");
  static_assert(std::is_trivially_copyable_v<Kind> && std::is_trivially_copyable_v<Room>);

 public:
  RoomArray() = default;

  std::size_t size() const { return room_.size(); }
  bool empty() const { return room_.empty(); }
  void reserve(std::size_t values) { room_.reserve(values); }
  void push_back(Kind value) { room_.push_back(std::bit_cast<Room>(value)); }
  Kind operator[](std::size_t k) const { return std::bit_cast<Kind>(room_[k]); }
  void Set(std::size_t k, Kind value) { room_[k] = std::bit_cast<Room>(value); }

  // The room as the last phase's array, its elements as that phase wrote them.
  std::vector<Room> TakeRoom() && { return std::move(room_); }

 private:
  template <typename To, typename From, typename R, typename Next>
  friend std::optional<RoomArray<To, R>> Remade(RoomArray<From, R> from, Next next);

  std::vector<Room> room_;
};

// The array of next(value) for each value of `from`, in order, in its room:
// each value is read before the one made of it takes its place. Gives
// nullopt, the room dropped, when it stopped at StopRequested() (looked at
// every so many values).
template <typename To, typename From, typename Room, typename Next>
std::optional<RoomArray<To, Room>> Remade(RoomArray<From, Room> from, Next next) {
  RoomArray<To, Room> to;
  to.room_ = std::move(from.room_);
  Room* const room = to.room_.data();
  const bool whole = EachUntilStopped(std::size_t{0}, to.room_.size(), [&](std::size_t k) {
    room[k] = std::bit_cast<Room>(static_cast<To>(next(std::bit_cast<From>(room[k]))));
  });
  if (!whole) return std::nullopt;
  return to;
}

}  // namespace qb
