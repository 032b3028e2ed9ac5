// An array of one kind of plain value whose room, once a phase is done with
// it, passes to the array of the next kind of the same size (Retyping): the
// next phase's array then costs no allocation and no fresh pages, and each
// array keeps one type and one meaning. The values lie in the elements of a
// vector of `Room` (the kind the room was first made for, or the one it is
// handed on to last), copied in and out as bytes (std::bit_cast), so no
// element is ever read as a kind it does not hold.
#pragma once

#include <bit>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/unwritten_vector.h"

namespace qb {

template <typename Kind, typename Room = Kind>
class RoomArray {
  static_assert(sizeof(Kind) == sizeof(Room), "a value fills one element of the room");
  static_assert(std::is_trivially_copyable_v<Kind> && std::is_trivially_copyable_v<Room>);

 public:
  RoomArray() = default;
  // `size` values, unwritten.
  explicit RoomArray(std::size_t size) : room_(size) {}

  std::size_t size() const { return room_.size(); }
  bool empty() const { return room_.empty(); }
  void reserve(std::size_t values) { room_.reserve(values); }
  void push_back(Kind value) { room_.push_back(std::bit_cast<Room>(value)); }
  Kind operator[](std::size_t k) const { return std::bit_cast<Kind>(room_[k]); }
  void Set(std::size_t k, Kind value) { room_[k] = std::bit_cast<Room>(value); }
  // Where value k lies, for Prefetch.
  const void* Address(std::size_t k) const { return room_.data() + k; }

  // The room itself, its elements as this array's last values left them.
  UnwrittenVector<Room> TakeRoom() && { return std::move(room_); }

 private:
  template <typename To, typename From, typename R>
  friend class Retyping;

  UnwrittenVector<Room> room_;
};

// The room of an array of From handed on to an array of To: each value is
// read as a From (Old) and then written as a To (Set), and Done gives the new
// array once every value is set. Value k of the one lies where value k of
// the other does, so threads may remake distinct values at once.
template <typename To, typename From, typename Room = From>
class Retyping {
 public:
  explicit Retyping(RoomArray<From, Room>&& from) { to_.room_ = std::move(from.room_); }

  std::size_t size() const { return to_.size(); }
  From Old(std::size_t k) const { return std::bit_cast<From>(to_.room_[k]); }
  void Set(std::size_t k, To value) { to_.Set(k, value); }
  const void* Address(std::size_t k) const { return to_.Address(k); }
  RoomArray<To, Room> Done() && { return std::move(to_); }

 private:
  RoomArray<To, Room> to_;
};

}  // namespace qb
