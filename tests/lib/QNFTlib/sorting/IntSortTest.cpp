/*
 * Checks the integer quicksort through QNFsortInts and through a table's own sort call. Results
 * are held against the system's sort command or against values known beforehand. A recording
 * comparison shows which pairs the sorter asks about, which makes repeatability and the absence of
 * any comparison testable.
 */
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sorting/QNTintSort.h"
#include "support/UnitRoot.h"

namespace {

std::vector<int> valuesOf(const QNTvector<int>& table) {
  std::vector<int> out;
  for (int i = 0; i < table.count(); ++i) out.push_back(*table.at(i));
  return out;
}

QNTvector<int> tableOf(const std::vector<int>& values) {
  QNTvector<int> table;
  for (int v : values) table.add(v);
  return table;
}

// Records every comparison it is asked for.
class RecordingOrder : public QNTcompare2<int> {
 public:
  explicit RecordingOrder(bool ascending) : order_(ascending) {}
  // The interface makes this method const, which is why the list of calls is mutable. The answer
  // comes from the wrapped order, so recording does not change the result.
  bool less(const int& a, const int& b) const override {
    calls.emplace_back(a, b);
    return order_.less(a, b);
  }
  mutable std::vector<std::pair<int, int>> calls;

 private:
  QNTcompareRelop2<int> order_;
};

TEST(QNTquicksortInt, OrdersAsSortDashN) {
  qntest::UnitRoot root;
  std::mt19937 gen(7);
  // There are 1001 possible values for 5000 entries, so repeats are certain.
  std::uniform_int_distribution<int> dist(-500, 500);  // many equal keys
  std::vector<int> values(5000);
  for (int& v : values) v = dist(gen);
  const std::string file = root.real("/tmp/numbers");
  {
    // The inner block closes the stream, and so flushes the file, before the sort command reads
    // it.
    std::ofstream out(file);
    for (int v : values) out << v << '\n';
  }
  QNTvector<int> table = tableOf(values);
  QNFsortInts(table, true);
  std::istringstream expected(qntest::commandOutput({"env", "LC_ALL=C", "sort", "-n", file}));
  std::vector<int> fromSort;
  for (int v; expected >> v;) fromSort.push_back(v);
  EXPECT_EQ(valuesOf(table), fromSort);

  // The table is already ascending here, so this also sorts a fully reversed input.
  QNFsortInts(table, false);
  const std::vector<int> descending(fromSort.rbegin(), fromSort.rend());
  EXPECT_EQ(valuesOf(table), descending);
}

TEST(QNTquicksortInt, SameInputGivesTheSameComparisons) {
  std::vector<int> values;
  // The values repeat after 101 steps, so each of 0 to 100 occurs two or three times and ties are
  // compared too.
  for (int i = 0; i < 300; ++i) values.push_back((i * 37) % 101);
  const QNTquicksort<int> sorter;
  // Each sort has its own recorder, and the recorded pairs are compared in order, not just by
  // number.
  RecordingOrder first(true), second(true);
  QNTvector<int> a = tableOf(values), b = tableOf(values);
  a.sort(sorter, first);
  b.sort(sorter, second);
  EXPECT_EQ(first.calls, second.calls);
  EXPECT_FALSE(first.calls.empty());
  EXPECT_EQ(valuesOf(a), valuesOf(b));
}

TEST(QNTquicksortInt, PresortedAndReversedInputSortAlike) {
  for (int n : {2, 3, 10, 1000, 20000}) {
    SCOPED_TRACE(n);
    std::vector<int> up(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) up[static_cast<size_t>(i)] = i;
    QNTvector<int> sorted = tableOf(up);
    QNTvector<int> reversed = tableOf(std::vector<int>(up.rbegin(), up.rend()));
    QNFsortInts(sorted, true);
    QNFsortInts(reversed, true);
    EXPECT_EQ(valuesOf(sorted), up);
    EXPECT_EQ(valuesOf(reversed), up);
  }
}

TEST(QNTquicksortInt, DescendingOrderOfEqualValues) {
  // A long run of equal keys is a hard case for quicksort. The single 5 and 3 show that the order
  // is descending, as they must end up at the two ends.
  QNTvector<int> table = tableOf(std::vector<int>(10000, 4));
  table.add(5);
  table.add(3);
  QNFsortInts(table, false);
  const std::vector<int> got = valuesOf(table);
  ASSERT_EQ(got.size(), 10002u);
  EXPECT_EQ(got.front(), 5);
  EXPECT_EQ(got.back(), 3);
  for (size_t i = 1; i + 1 < got.size(); ++i) ASSERT_EQ(got[i], 4);
}

TEST(QNTquicksortInt, TablesOfNoneOrOneAreNotTouched) {
  const QNTquicksort<int> sorter;
  RecordingOrder order(true);
  // A null table must be left alone even though the count says 5.
  sorter.sort(nullptr, 5, order);
  int x = 3;
  int* one[] = {&x};
  sorter.sort(one, 1, order);
  EXPECT_EQ(one[0], &x);
  QNTvector<int> single = tableOf({9});
  const QNTvector<int> copy = single;
  single.sort(sorter, order);
  EXPECT_EQ(single.at(0), copy.at(0));  // still the shared element: nothing was copied
  EXPECT_TRUE(order.calls.empty());
}

}  // namespace
