// A vector of owned element objects (each created with new, destroyed by the vector),
// for records that hold strings or other resources. The pointer array is shared
// between copies until the first change; a change then copies every element (detach).
// For plain records without resources QNTvector2 is cheaper. No locks: a vector and
// its copies belong to one thread.
#pragma once

#include <algorithm>
#include <memory>
#include <new>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTcontainer.h"
#include "QNFTlib/containers/QNTrepHandle.h"
#include "QNFTlib/containers/QNTsorter.h"
#include "QNFTlib/containers/QNTvectorRep.h"

template <class T>
struct QNTvectorOwnedRep : QNTvectorRep<T*> {
  ~QNTvectorOwnedRep() { destroyElements(); }

  // Deletes the elements from the last to the first and frees the array.
  void destroyElements() {
    for (int i = this->count - 1; i >= 0; --i) delete this->items[i];
    this->count = 0;
    this->reallocate(0);
  }
};

template <class T>
class QNTvector : public QNTcontainer<T>, private QNTrepHandle<QNTvectorOwnedRep<T>> {
  using Rep = QNTvectorOwnedRep<T>;
  using Handle = QNTrepHandle<Rep>;
  using Handle::rep_;
  using Handle::shared;

 public:
  int count() const override { return rep_->count; }
  int capacity() const { return rep_->capacity; }
  const char* typeName() const override { return "vector"; }

  T** toArray(int& n) const override {
    n = rep_->count;
    if (n == 0) return nullptr;
    T** array = new T*[n];
    std::copy(rep_->items, rep_->items + n, array);
    return array;
  }

  void add(const T& value) override {
    const int pos = rep_->count;
    detach();
    auto element = std::make_unique<T>(value);
    T** slot = insertSlot(pos);
    if (slot == nullptr) throw std::bad_alloc();
    *slot = element.release();
  }

  // The element at `index`; a negative index counts from the end; null outside.
  T* at(int index) const {
    if (index < 0) index += rep_->count;
    return valid(index) ? rep_->items[index] : nullptr;
  }

  // Opens a slot before `pos` (0..count) for a pointer to an element created with
  // new, which the vector then owns; null, with nothing changed, for a bad position or
  // when memory ran out.
  T** insertSlot(int pos) {
    if (pos < 0 || pos > rep_->count) return nullptr;
    detach();
    return rep_->openSlot(pos);
  }

  // Removes the element at `index` (negative: from the end) and hands it to the
  // caller; null for a bad index.
  T* takeAt(int index) {
    if (index < 0) index += rep_->count;
    if (!valid(index)) return nullptr;
    detach();
    T* element = rep_->items[index];
    rep_->closeSlot(index);
    return element;
  }

  void remove(int index) { delete takeAt(index); }

  // Empties this vector; copies that share its elements keep them.
  void clear() {
    if (shared()) {
      Handle::adopt(new Rep);
    } else {
      rep_->destroyElements();
    }
  }

  void sort(const QNTsorter<T>& sorter, const QNTcompare2<T>& cmp) {
    if (rep_->count < 2) return;
    detach();
    sorter.sort(rep_->items, rep_->count, cmp);
  }

  // Gives this vector its own copies of the elements if it shares them.
  void detach() {
    if (shared()) Handle::adopt(privateCopy());
  }

 private:
  bool valid(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(rep_->count);
  }

  Rep* privateCopy() const {
    auto own = std::make_unique<Rep>();
    if (!own->reallocate(rep_->capacity)) throw std::bad_alloc();
    for (int i = 0; i < rep_->count; ++i) {
      const T* element = rep_->items[i];
      own->items[i] = element == nullptr ? nullptr : new T(*element);
      ++own->count;  // a throwing copy leaves the copies so far to the destructor
    }
    return own.release();
  }
};
