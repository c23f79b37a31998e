// Ordering of two elements for sorting and sorted insertion: less(a, b) is true when
// a sorts before b. Not an equality test: use QNTcompare3 where a match must be found.
#pragma once

template <class T>
class QNTcompare2 {
 public:
  virtual ~QNTcompare2() = default;
  virtual bool less(const T& a, const T& b) const = 0;
};
