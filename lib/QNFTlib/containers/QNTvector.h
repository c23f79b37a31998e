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
#include "QNFTlib/containers/QNTsorter.h"
#include "QNFTlib/containers/QNTvectorRep.h"

template <class T>
class QNTvector : public QNTcontainer<T> {
 public:
  QNTvector() : rep_(new Rep) {}
  QNTvector(const QNTvector& other) : rep_(other.rep_) { ++rep_->refs; }
  QNTvector& operator=(const QNTvector& other) {
    ++other.rep_->refs;
    release();
    rep_ = other.rep_;
    return *this;
  }
  ~QNTvector() override { release(); }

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
    if (rep_->refs > 1) {
      --rep_->refs;
      rep_ = new Rep;
      return;
    }
    destroyElements();
  }

  void sort(const QNTsorter<T>& sorter, const QNTcompare2<T>& cmp) {
    if (rep_->count < 2) return;
    detach();
    sorter.sort(rep_->items, rep_->count, cmp);
  }

  // Gives this vector its own copies of the elements if it shares them.
  void detach() {
    if (rep_->refs > 1) rep_ = privateCopy();
  }

 private:
  using Rep = QNTvectorRep<T*>;

  bool valid(int index) const { return static_cast<unsigned>(index) < static_cast<unsigned>(rep_->count); }

  void release() {
    if (--rep_->refs > 0) return;
    destroyElements();
    delete rep_;
  }

  void destroyElements() { destroyElements(*rep_); }

  static void destroyElements(Rep& rep) {
    for (int i = rep.count - 1; i >= 0; --i) delete rep.items[i];
    rep.count = 0;
    rep.reallocate(0);
  }

  Rep* privateCopy() {
    auto* own = new Rep;
    try {
      if (!own->reallocate(rep_->capacity)) throw std::bad_alloc();
      for (int i = 0; i < rep_->count; ++i) {
        const T* element = rep_->items[i];
        own->items[i] = element == nullptr ? nullptr : new T(*element);
        ++own->count;
      }
    } catch (...) {
      destroyElements(*own);
      delete own;
      throw;
    }
    --rep_->refs;
    return own;
  }

  Rep* rep_;
};
