/*
 * Checks a sort of pointer arrays for its order, the exact permutation it gives, its number of
 * comparisons and its stack use. The sort moves pointers, not elements, so the tests can tell
 * equal elements apart by address. A plain shuffle and partition written here serves as the
 * reference for the permutation, and a counting comparator measures cost and depth. The random
 * generator behind the shuffle is checked separately against a Python script.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/containers/QNTrndNR3b.h"
#include "support/UnitRoot.h"

namespace {

// Counts its calls and notes the deepest stack address it was called at.
class Counting : public QNTcompare2<int> {
 public:
  explicit Counting(std::function<bool(int, int)> less) : less_(std::move(less)) {}
  // Called from inside the sort, so its own frame lies below the sort's frames. On a stack that
  // grows downwards, the lowest address seen marks the deepest call.
  bool less(const int& a, const int& b) const override {
    ++calls;
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    lowestFrame = std::min(lowestFrame, here);
    return less_(a, b);
  }
  // Mutable because less() is const in the interface but has to record what it saw.
  mutable long calls = 0;
  mutable uintptr_t lowestFrame = UINTPTR_MAX;

 private:
  std::function<bool(int, int)> less_;
};

// The partition exactly as the sort's contract describes it, recursing into the left
// part and looping on the right: the reference for the order of equal elements.
void plainPartition(int** items, int lo, int hi, const QNTcompare2<int>& cmp) {
  // With a comparator that is true for equal elements, a run of equal keys ends with the pivot at
  // the right end and the rest in the left part, so the recursion can get nearly as deep as the
  // run is long. The largest array passed here has 600 elements.
  while (lo < hi) {
    int left = lo;
    int right = hi;
    // Lifting the pivot out leaves a hole at left, which the two scans fill in turn. For 2 3 1 the
    // pivot is 2: the 1 moves to slot 0, the 3 moves to slot 2, both indexes meet at slot 1 and
    // the 2 goes there.
    int* pivot = items[left];
    while (true) {
      while (right != left && !cmp.less(*items[right], *pivot)) --right;
      if (right != left) items[left++] = items[right];
      while (left != right && cmp.less(*items[left], *pivot)) ++left;
      if (left == right) break;
      items[right--] = items[left];
      // The move above left a hole at left. If right has come down to it, no unexamined element
      // remains and the pivot belongs there.
      if (!(right > left)) break;
    }
    items[left] = pivot;
    if (lo < left) plainPartition(items, lo, left - 1, cmp);
    if (!(left < hi)) return;
    lo = left + 1;
  }
}

// Must draw from the same seed and in the same order as the sort, first i and then j for each
// swap, or the two permutations differ. The generator is created anew on each call. For n below 2
// the loop does not run, so there is no modulo by zero.
void plainSort(int** items, int n, const QNTcompare2<int>& cmp) {
  QNTrndNR3b random(0xA2DEE0633C9C1D71ULL);
  for (int k = 0; k < n / 2; ++k) {
    const uint64_t i = random.next() % static_cast<uint64_t>(n);
    const uint64_t j = random.next() % static_cast<uint64_t>(n);
    std::swap(items[i], items[j]);
  }
  plainPartition(items, 0, n - 1, cmp);
}

// The pointers lead into the vector passed in, which must not be resized while they are in use.
std::vector<int*> pointersTo(std::vector<int>& values) {
  std::vector<int*> pointers;
  for (int& v : values) pointers.push_back(&v);
  return pointers;
}

std::vector<int> valuesOf(const std::vector<int*>& pointers) {
  std::vector<int> out;
  for (const int* p : pointers) out.push_back(*p);
  return out;
}

// Values lie in 0 to distinct - 1, so a small distinct forces many equal keys. The fixed seed
// makes a failing case repeatable.
std::vector<int> randomValues(int n, int distinct, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<int> values(n);
  for (int& v : values) v = static_cast<int>(rng() % distinct);
  return values;
}

const std::function<bool(int, int)> kAscending = std::less<int>();
const std::function<bool(int, int)> kDescending = std::greater<int>();
// This one and the next are true for equal elements and so are no strict ordering. std::sort does
// not allow such a comparator, hence the expected results are sorted with strict ones.
const std::function<bool(int, int)> kAscendingOrEqual = std::less_equal<int>();
const std::function<bool(int, int)> kDescendingOrEqual = std::greater_equal<int>();

TEST(QNTrndNR3b, SeededOutputsAreThoseOfThePublishedGenerator) {
  // Ranq1 written out independently in python3.
  const std::string script =
      "M=(1<<64)-1\n"
      "def nxt(v):\n"
      "  v^=v>>21; v^=(v<<35)&M; v^=v>>4\n"
      "  return v,(v*2685821657736338717)&M\n"
      "for j in (0, 1, 123456789, 0xFFFFFFFFFFFFFFFF):\n"
      "  v=j^4101842887655102017\n"
      "  v,v=nxt(v)\n"
      "  out=[]\n"
      "  for k in range(4):\n"
      "    v,r=nxt(v); out.append(str(r))\n"
      "  print(\" \".join(out))\n";
  // Python assigns v,v=nxt(v) from left to right, so v ends up as the multiplied output and not
  // the raw state; the printed numbers continue from there. The script stands in single quotes on
  // the shell's command line and so must contain none itself.
  const std::string expected = qntest::shellOutput("python3 -c '" + script + "'");
  std::ostringstream ours;
  for (uint64_t j : {uint64_t{0}, uint64_t{1}, uint64_t{123456789}, UINT64_MAX}) {
    // Built with one seed and then seeded with another, so seed() has to replace the state
    // completely.
    QNTrndNR3b random(0);
    random.seed(j);
    for (int k = 0; k < 4; ++k) ours << random.next() << (k < 3 ? " " : "\n");
  }
  EXPECT_EQ(ours.str(), expected);
}

TEST(QNTquicksort, TooFewElementsAreNotCompared) {
  Counting cmp(kAscending);
  int one = 1;
  int* single[] = {&one};
  QNTquicksort<int> sorter;
  // A null array with a positive count must be turned away before an element is read.
  sorter.sort(nullptr, 5, cmp);
  sorter.sort(single, 1, cmp);
  sorter.sort(single, 0, cmp);
  sorter.sort(single, -3, cmp);
  EXPECT_EQ(cmp.calls, 0);
  EXPECT_EQ(single[0], &one);
}

TEST(QNTquicksort, SortsRandomDataLikeAnIndependentSort) {
  struct Case {
    int n;
    int distinct;
    const std::function<bool(int, int)>* less;
    bool ascending;
  };
  const Case cases[] = {
      {2, 2, &kAscending, true},           {3, 1000, &kAscending, true},
      {100, 1000000, &kAscending, true},   {5000, 1 << 30, &kAscending, true},
      {5000, 7, &kAscending, true},        {5000, 7, &kDescending, false},
      {2000, 3, &kAscendingOrEqual, true}, {2000, 50, &kDescendingOrEqual, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " distinct=" << c.distinct);
    std::vector<int> values =
        randomValues(c.n, c.distinct, static_cast<unsigned>(c.n + c.distinct));
    std::vector<int*> pointers = pointersTo(values);
    Counting cmp(*c.less);
    QNTquicksort<int>().sort(pointers.data(), c.n, cmp);
    // The sort has moved pointers but left values as it was, so copying it after the sort still
    // gives the original input.
    std::vector<int> expected = values;
    if (c.ascending) {
      std::sort(expected.begin(), expected.end());
    } else {
      std::sort(expected.begin(), expected.end(), std::greater<int>());
    }
    EXPECT_EQ(valuesOf(pointers), expected);
  }
}

TEST(QNTquicksort, GivesThePlainPartitionsPermutation) {
  for (const auto* less : {&kAscending, &kDescending, &kAscendingOrEqual, &kDescendingOrEqual}) {
    for (int distinct : {1, 2, 5, 1000}) {
      for (int n : {2, 3, 17, 600}) {
        SCOPED_TRACE(testing::Message() << "n=" << n << " distinct=" << distinct);
        std::vector<int> values = randomValues(n, distinct, static_cast<unsigned>(n * distinct));
        std::vector<int*> ours = pointersTo(values);
        // Both arrays start with the same pointers in the same order, so comparing them later
        // compares element identity and not just value.
        std::vector<int*> reference = ours;
        Counting cmp(*less);
        QNTquicksort<int>().sort(ours.data(), n, cmp);
        plainSort(reference.data(), n, cmp);
        EXPECT_EQ(ours, reference);  // the same element objects in the same places
      }
    }
  }
}

TEST(QNTquicksort, EqualArraysGiveTheSamePermutation) {
  std::vector<int> a = randomValues(1000, 10, 5);
  std::vector<int> b = a;
  std::vector<int*> pa = pointersTo(a);
  std::vector<int*> pb = pointersTo(b);
  Counting cmp(kAscending);
  QNTquicksort<int>().sort(pa.data(), 1000, cmp);
  QNTquicksort<int>().qsort(pb.data(), 1000, cmp);
  // The two vectors live at different addresses, so the positions are compared as offsets from
  // each vector's start.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(pa[i] - a.data(), pb[i] - b.data());
}

TEST(QNTquicksort, ManyEqualKeysFinishFastWithAShallowStack) {
  for (const auto* less : {&kAscending, &kDescending, &kAscendingOrEqual, &kDescendingOrEqual}) {
    std::vector<int> values(10000, 42);
    std::vector<int*> pointers = pointersTo(values);
    Counting cmp(*less);
    // This frame is the base line; its distance to the lowest comparator frame is the stack the
    // sort used.
    const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    QNTquicksort<int>().sort(pointers.data(), 10000, cmp);
    // Four comparisons per element. Peeling off one equal key at a time would take about 10000 *
    // 9999 / 2, some 50 million.
    EXPECT_LT(cmp.calls, 40000);
    EXPECT_LT(top - cmp.lowestFrame, 64u * 1024) << "the sort recursed deeply";
  }
}

TEST(QNTquicksort, FewDistinctKeysStayNearNLogN) {
  for (const auto* less : {&kAscending, &kDescendingOrEqual}) {
    std::vector<int> values = randomValues(10000, 3, 9);
    std::vector<int*> pointers = pointersTo(values);
    Counting cmp(*less);
    const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    QNTquicksort<int>().sort(pointers.data(), 10000, cmp);
    EXPECT_LT(cmp.calls, 200000);  // equal keys peeled off one at a time would take ~1.7e7
    EXPECT_LT(top - cmp.lowestFrame, 64u * 1024);
  }
}

}  // namespace
