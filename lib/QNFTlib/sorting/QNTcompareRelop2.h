// The ordering of a type by its own `<`, ascending or descending, for the library's
// sorter: the process-id table and other integer tables are sorted with the int
// instance. Not for types without `<` (write a QNTcompare2 of their own).
#pragma once

#include "QNFTlib/containers/QNTcompare2.h"

template <class T>
class QNTcompareRelop2 : public QNTcompare2<T> {
 public:
  explicit QNTcompareRelop2(bool ascending = true) : ascending_(ascending) {}
  // Descending is not (a < b), so equal elements sort "before" each other; the sorter
  // is built to settle such runs without error.
  bool less(const T& a, const T& b) const override { return ascending_ ? a < b : !(a < b); }
  bool ascending() const { return ascending_; }

 private:
  bool ascending_;
};
