// Finds, by interval halving, the first index at which a monotone test turns true (a
// lower bound over 0..n-1). Not for tests that are not monotone: the answer is then
// some index where the test changes.
#pragma once

class QNTbisecIndex {
 public:
  virtual ~QNTbisecIndex() = default;
  // False below the boundary, true from it on.
  virtual bool test(int index) = 0;

  // The smallest index in 0..n-1 whose test is true, n when there is none, 0 for n < 1.
  int find(int n);
};
