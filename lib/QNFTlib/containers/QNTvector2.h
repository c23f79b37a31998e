// A vector of plain records held by value (integers, pointers, small structs of such),
// shared between copies until the first change (copy-on-write), for the hot lists of
// the select loop, the variable manager and the statistics. Elements are moved
// bytewise and never constructed or destroyed: not for types that own resources (use
// QNTvector for those). No locks: a vector and its copies belong to one thread.
#pragma once

#include <new>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTcontainer.h"
#include "QNFTlib/containers/QNTrepHandle.h"
#include "QNFTlib/containers/QNTvectorRep.h"

template <class T>
class QNTvector2 : public QNTcontainer<T>, private QNTrepHandle<QNTvectorRep<T>> {
  using Rep = QNTvectorRep<T>;
  using Handle = QNTrepHandle<Rep>;
  using Handle::rep_;
  using Handle::shared;

 public:
  int count() const override { return rep_->count; }
  int capacity() const { return rep_->capacity; }
  const char* typeName() const override { return "vector2"; }

  T** toArray(int& n) const override {
    n = rep_->count;
    if (n == 0) return nullptr;
    T** array = new T*[n];
    for (int i = 0; i < n; ++i) array[i] = rep_->items + i;
    return array;
  }

  void add(const T& value) override {
    Rep* rep = rep_;
    if (rep->count < rep->capacity && !shared()) {
      rep->items[rep->count++] = value;  // the common case, small enough to inline
      return;
    }
    insertAt(value, rep->count);
  }

  // Inserts a copy before `pos`; pos == count appends, a negative pos counts from the
  // end (-1: before the last element); anything still outside 0..count is ignored.
  void insert(const T& value, int pos) {
    if (pos < 0) pos += rep_->count;
    if (pos < 0 || pos > rep_->count) return;
    insertAt(value, pos);
  }

  // The element's address, null outside 0..count-1. Reading never detaches: a write
  // through the pointer reaches every copy that still shares the storage.
  T* at(int index) { return valid(index) ? rep_->items + index : nullptr; }
  const T* at(int index) const { return valid(index) ? rep_->items + index : nullptr; }

  void remove(int index) {
    if (!valid(index)) return;
    if (shared()) detach(rep_->capacity);
    rep_->closeSlot(index);
  }

  // For a vector in ascending order: inserts a copy after every element that does not
  // sort after it (so after equal ones) and returns the index it took.
  int insertSorted(const T& value, const QNTcompare2<T>& cmp) {
    const T copy = value;
    const int pos = sortedPosition(copy, cmp);
    insert(copy, pos);
    return pos;
  }

 private:
  [[gnu::noinline]] void insertAt(const T& value, int pos) {
    // The value may be one of our own elements, which the slot move below shifts.
    const T copy = value;
    if (shared()) detach(rep_->full() ? Rep::grownCapacity(rep_->count) : rep_->capacity);
    T* slot = rep_->openSlot(pos);
    if (slot == nullptr) throw std::bad_alloc();
    *slot = copy;
  }

  bool valid(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(rep_->count);
  }

  // Makes the representation private, with `cap` slots.
  void detach(int32_t cap) {
    Rep* own = Rep::copyOf(*rep_, cap);
    if (own == nullptr) throw std::bad_alloc();
    Handle::adopt(own);
  }

  int sortedPosition(const T& value, const QNTcompare2<T>& cmp) const {
    if (rep_->count == 0) return 0;
    const T* items = rep_->items;
    int lo = 0;
    int hi = rep_->count - 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (cmp.less(value, items[mid])) {
        hi = mid - 1;
      } else {
        lo = mid;
      }
    }
    return cmp.less(value, items[lo]) ? lo : lo + 1;
  }
};
