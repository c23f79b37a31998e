// An ordering given by a plain function that takes a sort mode between its two
// elements, less(a, mode, b); the directory lister sorts its entries with it. Not for
// orderings that need state beyond one integer mode.
#pragma once

#include "QNFTlib/containers/QNTcompare2.h"

template <class T>
class QNTcompareLS : public QNTcompare2<T> {
 public:
  using LessFunction = bool (*)(const T& a, int mode, const T& b);

  QNTcompareLS(LessFunction lessFunction, int mode) : less_(lessFunction), mode_(mode) {}
  bool less(const T& a, const T& b) const override { return less_(a, mode_, b); }
  int mode() const { return mode_; }

 private:
  LessFunction less_;
  int mode_;
};
