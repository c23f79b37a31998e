/*
 * Checks a copy-on-write array that stores its elements by value: how capacity grows and shrinks,
 * which positions are accepted, and that a change to one copy leaves the others alone. Helpers
 * build a vector and read it back through count() and at(). Fixed cases pin the exact capacities
 * and positions, and seeded random edits are then compared with a std::vector.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTvector2.h"

namespace {

std::vector<int> contents(const QNTvector2<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.count(); ++i) out.push_back(*v.at(i));
  return out;
}

QNTvector2<int> vectorOf(std::initializer_list<int> values) {
  QNTvector2<int> v;
  for (int value : values) v.add(value);
  return v;
}

struct Ascending : QNTcompare2<int> {
  bool less(const int& a, const int& b) const override { return a < b; }
};

TEST(QNTvector2, GrowsByDoublingFromTwo) {
  QNTvector2<int> v;
  EXPECT_EQ(v.capacity(), 0);
  // The capacity after each addition: it doubles when the array is full, so the third, fifth and
  // ninth elements cause growth.
  const int expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    v.add(i * 10);
    EXPECT_EQ(v.capacity(), expected[i]) << "after element " << i;
  }
  EXPECT_EQ(contents(v), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(QNTvector2, ShrinksOnceCapacityReachesThreeTimesCount) {
  QNTvector2<int> v = vectorOf({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(v.capacity(), 8);
  // At count 3 the capacity 8 is still below 9 and stays. At count 2 it has reached 6 and drops to
  // 3, at count 1 that 3 drops to 1, and at count 0 nothing is kept. In these cases the new
  // capacity is count * 3 / 2.
  const int expected[] = {8, 8, 8, 8, 8, 3, 1, 0};  // at counts 7 down to 0
  for (int i = 0; i < 8; ++i) {
    v.remove(0);
    EXPECT_EQ(v.capacity(), expected[i]) << "at count " << v.count();
    if (v.count() > 0) {
      // The vector began as 1 to 8 and has lost i + 1 elements from the front, so the first one
      // left is i + 2.
      EXPECT_EQ(*v.at(0), i + 2);
    }
  }
  EXPECT_EQ(v.at(0), nullptr);
}

TEST(QNTvector2, InsertPositions) {
  struct Case {
    int pos;
    std::vector<int> expected;
  };
  // Negative positions count back from the end: with three elements, -1 means index 2 and -3 means
  // index 0. Position 3 appends, while 4 and -4 are out of range and leave the vector unchanged.
  const Case cases[] = {
      {0, {99, 10, 20, 30}},  {1, {10, 99, 20, 30}}, {3, {10, 20, 30, 99}}, {-1, {10, 20, 99, 30}},
      {-3, {99, 10, 20, 30}}, {-4, {10, 20, 30}},    {4, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    QNTvector2<int> v = vectorOf({10, 20, 30});
    v.insert(99, c.pos);
    EXPECT_EQ(contents(v), c.expected);
  }
}

TEST(QNTvector2, BadIndexesGiveNullOrNothing) {
  QNTvector2<int> v = vectorOf({1, 2});
  const QNTvector2<int>& constView = v;
  EXPECT_EQ(v.at(2), nullptr);
  EXPECT_EQ(v.at(-1), nullptr);
  EXPECT_EQ(constView.at(1), v.at(1));
  v.remove(2);
  v.remove(-1);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2}));
}

TEST(QNTvector2, InsertingOwnElementCopiesThatElement) {
  QNTvector2<int> roomy = vectorOf({1, 2, 3});  // capacity 4: elements move up in place
  // The argument refers to a slot that is itself about to move. Read after the move, slot 1 would
  // hold the 1 and the result would start with 1 1 instead of 2 1.
  roomy.insert(*roomy.at(1), 0);
  EXPECT_EQ(contents(roomy), (std::vector<int>{2, 1, 2, 3}));

  QNTvector2<int> full = vectorOf({1, 2});  // capacity 2: the array is replaced
  // Here the argument lies in the array being replaced, so its value must be taken before that
  // array goes away.
  full.insert(*full.at(1), 0);
  EXPECT_EQ(contents(full), (std::vector<int>{2, 1, 2}));

  QNTvector2<int> shared = vectorOf({1, 2, 3});
  QNTvector2<int> copy = shared;
  // The element comes from an array that two vectors share; the insertion has to detach first and
  // leave the copy with three elements.
  shared.insert(*shared.at(2), 1);
  EXPECT_EQ(contents(shared), (std::vector<int>{1, 3, 2, 3}));
  EXPECT_EQ(contents(copy), (std::vector<int>{1, 2, 3}));
}

TEST(QNTvector2, CopiesShareUntilFirstChange) {
  QNTvector2<int> a = vectorOf({1, 2, 3});
  QNTvector2<int> b;
  b = a;
  EXPECT_EQ(a.at(0), b.at(0));  // one representation

  b.add(4);
  EXPECT_NE(a.at(0), b.at(0));
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3, 4}));

  QNTvector2<int> c = a;
  c.remove(1);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(contents(c), (std::vector<int>{1, 3}));

  const QNTvector2<int>& alias = a;
  a = alias;  // assigning a vector to itself keeps the contents
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
}

TEST(QNTvector2, DetachKeepsCapacityOrGrowsAFullArray) {
  QNTvector2<int> a = vectorOf({1, 2, 3});  // capacity 4
  QNTvector2<int> b = a;
  // Three elements in four slots leave room for one more, so splitting off keeps the capacity at
  // 4.
  b.insert(0, 0);
  EXPECT_EQ(b.capacity(), 4);
  QNTvector2<int> c = b;  // full now
  // The shared array is full, so detaching and growing happen together: c gets 8 slots while b
  // keeps its 4.
  c.add(5);
  EXPECT_EQ(c.capacity(), 8);
  EXPECT_EQ(b.capacity(), 4);
  EXPECT_EQ(contents(b), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(contents(c), (std::vector<int>{0, 1, 2, 3, 5}));
}

TEST(QNTvector2, RandomChangesMatchAModelAndSparesCopies) {
  std::mt19937 rng(7);
  QNTvector2<int> v;
  std::vector<int> model;
  std::vector<std::pair<QNTvector2<int>, std::vector<int>>> snapshots;
  for (int step = 0; step < 3000; ++step) {
    const int n = static_cast<int>(model.size());
    // Two of the four outcomes insert and one removes, so the vector tends to grow while still
    // shrinking at times.
    switch (rng() % 4) {
      case 0:
      case 1: {
        // The + 1 allows the position just past the last element, where insert() appends.
        const int pos = static_cast<int>(rng() % (n + 1));
        const int value = static_cast<int>(rng() % 1000);
        v.insert(value, pos);
        model.insert(model.begin() + pos, value);
        break;
      }
      case 2:
        if (n > 0) {
          const int index = static_cast<int>(rng() % n);
          v.remove(index);
          model.erase(model.begin() + index);
        }
        break;
      default:
        // A snapshot needs both this draw and a step divisible by 50. Holding the copies to the
        // end lets later edits run against shared arrays.
        if (step % 50 == 0) snapshots.emplace_back(v, model);
    }
    ASSERT_EQ(v.count(), static_cast<int>(model.size()));
    ASSERT_GE(v.capacity(), v.count());
  }
  EXPECT_EQ(contents(v), model);
  for (const auto& [copy, expected] : snapshots) EXPECT_EQ(contents(copy), expected);
}

TEST(QNTvector2, ToArrayGivesSlotAddresses) {
  QNTvector2<int> empty;
  int n = 7;
  EXPECT_EQ(empty.toArray(n), nullptr);
  EXPECT_EQ(n, 0);

  QNTvector2<int> v = vectorOf({4, 5, 6});
  int** array = v.toArray(n);
  ASSERT_EQ(n, 3);
  // The pointers are the addresses of the vector's own slots, so they hold only as long as its
  // array does. The caller frees just the array of pointers.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array[i], v.at(i));
  delete[] array;
  EXPECT_STREQ(v.typeName(), "vector2");
}

TEST(QNTvector2, InsertSortedGoesAfterEqualElements) {
  struct Case {
    std::vector<int> start;
    int value;
    int expectedPos;
  };
  // The returned position lies after elements that compare equal: 5 into 1 5 9 gives 2, and 2 into
  // four 2s gives 4.
  const Case cases[] = {
      {{}, 3, 0},        {{1, 5, 9}, 5, 2}, {{1, 5, 9}, 10, 3}, {{1, 5, 9}, 0, 0},
      {{1, 5, 9}, 6, 2}, {{5}, 5, 1},       {{5}, 4, 0},        {{2, 2, 2, 2}, 2, 4},
  };
  for (const Case& c : cases) {
    QNTvector2<int> v;
    for (int value : c.start) v.add(value);
    EXPECT_EQ(v.insertSorted(c.value, Ascending()), c.expectedPos);
    std::vector<int> expected = c.start;
    expected.insert(expected.begin() + c.expectedPos, c.value);
    EXPECT_EQ(contents(v), expected);
  }
}

TEST(QNTvector2, InsertSortedOfRandomValuesSorts) {
  std::mt19937 rng(11);
  QNTvector2<int> v;
  std::vector<int> values;
  for (int i = 0; i < 500; ++i) {
    values.push_back(static_cast<int>(rng() % 100));
    v.insertSorted(values.back(), Ascending());
  }
  // Equal ints cannot be told apart, so this compares the order of values; where equal elements go
  // is covered by the fixed cases above.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(contents(v), values);
}

}  // namespace
