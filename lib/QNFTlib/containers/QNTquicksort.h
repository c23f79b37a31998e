// The library's sorter: a quicksort of element pointers after a fixed pseudo-random
// pre-shuffle, so sorted input is no worst case and equal input always gives the same
// permutation. Not stable: equal elements end in no guaranteed order.
//
// Runs of elements that compare equal to the pivot are settled in one pass where the
// plain partition would peel them off one per pass (quadratic in their number); the
// permutation stays the one the plain partition gives, for any comparator that is a
// consistent order (strict as `<` or non-strict as `>=`). Recursion only ever goes into
// the smaller part, so the stack stays below log2(n) frames.
#pragma once

#include <cstdint>
#include <utility>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTrndNR3b.h"
#include "QNFTlib/containers/QNTsorter.h"

template <class T>
class QNTquicksort : public QNTsorter<T> {
 public:
  void sort(T** items, int n, const QNTcompare2<T>& cmp) const override {
    if (items == nullptr || n < 2) return;
    shuffle(items, n);
    sortRange(items, 0, n - 1, cmp);
  }
  // The name the front-panel code sorts by.
  void qsort(T** items, int n, const QNTcompare2<T>& cmp) const { sort(items, n, cmp); }

 private:
  static constexpr uint64_t kShuffleState = 0xA2DEE0633C9C1D71ULL;

  static void shuffle(T** items, int n) {
    QNTrndNR3b random(kShuffleState);
    const uint64_t size = static_cast<uint64_t>(n);
    for (int k = n >> 1; k > 0; --k) {
      const uint64_t i = random.next() % size;
      const uint64_t j = random.next() % size;
      std::swap(items[i], items[j]);
    }
  }

  static void sortRange(T** items, int lo, int hi, const QNTcompare2<T>& cmp) {
    while (lo < hi) {
      const int mid = partition(items, lo, hi, cmp);
      if (mid == lo) {
        lo = settleMinima(items, lo, hi, cmp);
      } else if (mid == hi) {
        hi = settleMaxima(items, lo, hi, cmp);
      } else if (mid - lo < hi - mid) {
        sortRange(items, lo, mid - 1, cmp);
        lo = mid + 1;
      } else {
        sortRange(items, mid + 1, hi, cmp);
        hi = mid - 1;
      }
    }
  }

  // Moves the pivot items[lo] to its place in items[lo..hi]: smaller elements before
  // it, all others after it. Returns the pivot's index.
  static int partition(T** items, int lo, int hi, const QNTcompare2<T>& cmp) {
    T* const pivot = items[lo];
    int left = lo;  // the hole
    int right = hi;
    while (true) {
      while (right > left && !cmp.less(*items[right], *pivot)) --right;
      if (right == left) break;
      items[left++] = items[right];  // the hole moves to `right`
      while (left < right && cmp.less(*items[left], *pivot)) ++left;
      if (left == right) break;
      items[right--] = items[left];  // the hole moves back to `left`
      if (right <= left) break;
    }
    items[left] = pivot;
    return left;
  }

  // The pivot at lo turned out smallest: nothing after it sorts before it. Elements
  // equal to it that follow directly would each split off alone in turn, so they are
  // already in place. Returns the start of the range still to sort.
  static int settleMinima(T** items, int lo, int hi, const QNTcompare2<T>& cmp) {
    const T& pivot = *items[lo];
    int next = lo + 1;
    while (next <= hi && !cmp.less(pivot, *items[next])) ++next;
    return next;
  }

  // The pivot landed at hi with everything before it sorting before it. While the new
  // pivot at lo ties with the old one (possible only for a non-strict order), its split
  // would sort everything before it again: it trades places with the last element and
  // stays there. Returns the end of the range still to sort.
  static int settleMaxima(T** items, int lo, int hi, const QNTcompare2<T>& cmp) {
    const T* pivot = items[hi];
    int end = hi - 1;
    while (end > lo && cmp.less(*pivot, *items[lo])) {
      std::swap(items[lo], items[end]);
      pivot = items[end];
      --end;
    }
    return end;
  }
};
