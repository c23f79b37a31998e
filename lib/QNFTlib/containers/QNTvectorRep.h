// The shared representation behind QNTvector and QNTvector2: a reference-counted array
// of plain slots (elements of QNTvector2, element pointers of QNTvector) with the
// growth and shrink rules both vectors follow. Only those two classes use it; it knows
// nothing about owning elements or about detaching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

template <class E>
struct QNTvectorRep {
  static_assert(std::is_trivially_copyable_v<E>, "slots are moved bytewise");
  static_assert(alignof(E) <= alignof(std::max_align_t), "slots live in malloc'd storage");

  E* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t refs = 1;

  QNTvectorRep() = default;
  QNTvectorRep(const QNTvectorRep&) = delete;
  QNTvectorRep& operator=(const QNTvectorRep&) = delete;
  ~QNTvectorRep() { std::free(items); }

  bool full() const { return count == capacity; }

  // Capacity after growing a full array: doubling, 2 for the first slots.
  static int32_t grownCapacity(int32_t n) {
    if (n == 0) return 2;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    return n > kMax / 2 ? kMax : 2 * n;
  }

  // A private representation with `cap` slots (cap >= source.count) holding a bytewise
  // copy of the source's slots; null when memory ran out.
  static QNTvectorRep* copyOf(const QNTvectorRep& source, int32_t cap) {
    auto* rep = new QNTvectorRep;
    if (!rep->reallocate(cap)) {
      delete rep;
      return nullptr;
    }
    if (source.count > 0) std::memcpy(rep->items, source.items, sizeof(E) * source.count);
    rep->count = source.count;
    return rep;
  }

  // Gives the array exactly `cap` slots (cap >= count), keeping the slots in use;
  // 0 frees it. False, with nothing changed, when memory ran out.
  bool reallocate(int32_t cap) {
    if (cap == 0) {
      std::free(items);
      items = nullptr;
      capacity = 0;
      return true;
    }
    void* grown = std::realloc(items, sizeof(E) * static_cast<size_t>(cap));
    if (grown == nullptr) return false;
    items = static_cast<E*>(grown);
    capacity = cap;
    return true;
  }

  // Opens a slot before `pos` (0..count), growing a full array; returns its address,
  // or null with nothing changed when the array cannot grow.
  E* openSlot(int32_t pos) {
    if (full() &&
        (count == std::numeric_limits<int32_t>::max() || !reallocate(grownCapacity(count)))) {
      return nullptr;
    }
    E* slot = items + pos;
    if (pos < count) std::memmove(slot + 1, slot, sizeof(E) * (count - pos));
    ++count;
    return slot;
  }

  // Closes the slot at `pos` (0..count-1) and releases spare room: once the capacity
  // reaches three times the count it drops to one and a half times the count.
  void closeSlot(int32_t pos) {
    --count;
    if (pos < count) std::memmove(items + pos, items + pos + 1, sizeof(E) * (count - pos));
    if (capacity >= 3 * int64_t{count}) reallocate(static_cast<int32_t>(3 * int64_t{count} / 2));
  }
};
