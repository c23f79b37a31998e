// Three-way comparison of two elements (negative, 0, positive), for searches that need
// a match as well as an order. Its less() is derived from compare() and not overridden.
#pragma once

#include "QNFTlib/containers/QNTcompare2.h"

template <class T>
class QNTcompare3 : public QNTcompare2<T> {
 public:
  virtual int compare(const T& a, const T& b) const = 0;
  bool less(const T& a, const T& b) const override { return compare(a, b) < 0; }
};
