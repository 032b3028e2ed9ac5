// A fixed-size array of plain values in room of its own, which an array of
// another type of the same size can take over when a phase is through with
// it (Retyping): the next phase's array then costs no allocation and no
// fresh pages, and each keeps one type and one meaning. The values are kept
// as bytes and copied in and out, so handing the room on is well defined.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qb {

namespace room_detail {

struct FreeRoom {
  void operator()(std::byte* room) const { ::operator delete(room); }
};
using Room = std::unique_ptr<std::byte[], FreeRoom>;

}  // namespace room_detail

template <typename T>
class PlainArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PlainArray() = default;
  // The elements unwritten.
  explicit PlainArray(std::size_t size)
      : room_(static_cast<std::byte*>(::operator new(size * sizeof(T)))), size_(size) {}

  std::size_t Size() const { return size_; }
  T Get(std::size_t k) const {
    T value;
    std::memcpy(&value, room_.get() + k * sizeof(T), sizeof(T));
    return value;
  }
  void Set(std::size_t k, const T& value) { std::memcpy(room_.get() + k * sizeof(T), &value, sizeof(T)); }
  // Where element k lies, for Prefetch.
  const void* Address(std::size_t k) const { return room_.get() + k * sizeof(T); }

 private:
  template <typename To, typename From>
  friend class Retyping;
  PlainArray(room_detail::Room room, std::size_t size) : room_(std::move(room)), size_(size) {}

  room_detail::Room room_;
  std::size_t size_ = 0;
};

// The room of an array of From handed on to an array of To: each element is
// read as a From and then written as a To (Remake), and Done gives the new
// array. Element k of the one lies where element k of the other does, so
// threads may remake distinct elements at once.
template <typename To, typename From>
class Retyping {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To>);

 public:
  explicit Retyping(PlainArray<From>&& from) : from_(std::move(from)) {}

  From Old(std::size_t k) const { return from_.Get(k); }
  void Set(std::size_t k, const To& value) {
    std::memcpy(from_.room_.get() + k * sizeof(To), &value, sizeof(To));
  }
  const void* Address(std::size_t k) const { return from_.Address(k); }
  // Once every element has been set.
  PlainArray<To> Done() && { return PlainArray<To>(std::move(from_.room_), std::exchange(from_.size_, 0)); }

 private:
  PlainArray<From> from_;
};

}  // namespace qb
