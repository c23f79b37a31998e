// Three-way comparison of one element against the key the comparator holds
// (negative: x sorts before the key). Its less() is derived from compare().
#pragma once

#include "QNFTlib/containers/QNTcompare2L.h"

template <class T>
class QNTcompare3L : public QNTcompare2L<T> {
 public:
  virtual int compare(const T& x) const = 0;
  bool less(const T& x) const override { return compare(x) < 0; }
};
