// A three-way comparison held as a plain function, for sorted tables whose order is a
// free function of two records (ids compared as numbers, say). Not for orders that
// need state: derive from QNTcompare3 for those.
#pragma once

#include "QNFTlib/containers/QNTcompare3.h"

template <class T>
class QNTcompareFunc3 : public QNTcompare3<T> {
 public:
  using Function = int (*)(const T& a, const T& b);

  explicit QNTcompareFunc3(Function function) : function_(function) {}

  int compare(const T& a, const T& b) const override { return function_(a, b); }

 private:
  Function function_;
};
