// Sorts an array of element pointers in place with a comparator; the elements
// themselves are not touched. QNTquicksort is the library's sorter.
#pragma once

#include "QNFTlib/containers/QNTcompare2.h"

template <class T>
class QNTsorter {
 public:
  virtual ~QNTsorter() = default;
  // Afterwards less() never holds for an element and its predecessor.
  virtual void sort(T** items, int n, const QNTcompare2<T>& cmp) const = 0;
};
