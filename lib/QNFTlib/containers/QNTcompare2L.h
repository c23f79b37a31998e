// Ordering of one element against a key that the comparator object holds, for
// bisection searches where the key is not itself an element: less(x) is true when x
// sorts before the key.
#pragma once

template <class T>
class QNTcompare2L {
 public:
  virtual ~QNTcompare2L() = default;
  virtual bool less(const T& x) const = 0;
};
