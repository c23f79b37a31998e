/*
 * Checks a copy-on-write linked list and its two iterators, one for reading and one for changing.
 * Small helpers build a list and read it back from both ends, so that a broken link in either
 * direction shows up as a wrong sequence. Copies of a list share nodes until one side changes, and
 * several tests hold a copy across a change to see that it keeps its contents. The last test runs
 * seeded random edits against a std::list.
 */
#include <list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/containers/QNTlistIter2.h"
#include "QNFTlib/containers/QNTlistIterC2.h"

namespace {

// atEnd() is asked just once, before the loop; after that next() itself tells whether there is a
// current element. An empty list therefore never reaches the dereference.
std::vector<int> forward(const QNTlist2<int>& list) {
  std::vector<int> out;
  QNTlistIterC2<int> it(list);
  for (bool more = !it.atEnd(); more; more = it.next()) out.push_back(*it.get());
  return out;
}

// Uses the links opposite to those forward() follows, so an insertion or removal that repairs one
// direction only is caught by comparing both.
std::vector<int> backward(const QNTlist2<int>& list) {
  std::vector<int> out;
  QNTlistIterC2<int> it(list);
  it.toLast();
  for (bool more = !it.atEnd(); more; more = it.prev()) out.push_back(*it.current());
  return out;
}

QNTlist2<int> listOf(std::initializer_list<int> values) {
  QNTlist2<int> list;
  for (int value : values) list.add(value);
  return list;
}

// A three-way comparison in which 0 means a match; find() takes it as its test for equality.
struct Exact : QNTcompare3<int> {
  int compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
};

TEST(QNTlist2, AddAppendsAndToArrayListsInOrder) {
  QNTlist2<int> list = listOf({3, 1, 2});
  EXPECT_EQ(list.count(), 3);
  EXPECT_STREQ(list.typeName(), "list2");
  EXPECT_EQ(forward(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(backward(list), (std::vector<int>{2, 1, 3}));
  int n = 0;
  // The array holds pointers to the list's own elements, so the caller frees the array but not
  // what it points to.
  int** array = list.toArray(n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(*array[0], 3);
  EXPECT_EQ(*array[2], 2);
  delete[] array;

  QNTlist2<int> empty;
  // Preset to a value other than 0, so that the check below proves toArray() wrote the count.
  n = 5;
  EXPECT_EQ(empty.toArray(n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST(QNTlist2, IteratorOverEmptyListHasNoCurrentElement) {
  QNTlist2<int> empty;
  QNTlistIterC2<int> it(empty);
  EXPECT_TRUE(it.atEnd());
  EXPECT_TRUE(it.atBegin());
  EXPECT_FALSE(it.next());
  EXPECT_FALSE(it.prev());
  EXPECT_EQ(it.get(), nullptr);
  EXPECT_EQ(it.count(), 0);
  EXPECT_FALSE(it.find(1, Exact()));
}

TEST(QNTlist2, WalkingPastAnEndLeavesNoCurrentUntilRestarted) {
  QNTlist2<int> list = listOf({1, 2});
  QNTlistIterC2<int> it(list);
  EXPECT_EQ(*it.get(), 1);
  EXPECT_TRUE(it.next());
  EXPECT_FALSE(it.next());
  EXPECT_TRUE(it.atEnd());
  EXPECT_FALSE(it.prev());  // no way back from past the end
  EXPECT_EQ(*it.toFirst().get(), 1);
  EXPECT_FALSE(it.prev());
  EXPECT_EQ(*it.toLast().get(), 2);

  // After reset() the iterator no longer refers to a list: even toFirst() finds nothing, although
  // the list still holds two elements.
  it.reset();
  EXPECT_EQ(it.count(), 0);
  EXPECT_EQ(it.toFirst().get(), nullptr);
  EXPECT_FALSE(it.find(1, Exact()));
}

TEST(QNTlist2, FindStopsAtTheFirstMatch) {
  QNTlist2<int> list = listOf({4, 7, 7, 9});
  QNTlistIterC2<int> it(list);
  ASSERT_TRUE(it.find(7, Exact()));
  // find() stopped at index 1, so one step reaches index 2, the other 7. Had it stopped at the
  // later 7, this step would give 9.
  EXPECT_TRUE(it.next());
  EXPECT_EQ(*it.get(), 7);  // the second 7: find stopped at the first
  EXPECT_FALSE(it.find(8, Exact()));
  EXPECT_EQ(it.get(), nullptr);
}

TEST(QNTlist2, ModifyingIteratorInsertsAndRemovesAtItsPosition) {
  QNTlist2<int> list = listOf({1, 2, 3});
  QNTlistIter2<int> it(list);
  EXPECT_EQ(*it.insertBefore(0), 0);  // becomes first
  it.toLast();
  EXPECT_EQ(*it.insertAfter(4), 4);  // becomes last
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(forward(list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(backward(list), (std::vector<int>{4, 3, 2, 1, 0}));

  it.toFirst();
  it.next();
  it.remove();  // the 1; the 2 is current
  EXPECT_EQ(*it.get(), 2);
  it.toLast();
  it.remove();  // the last one: 3 becomes last, no current element
  EXPECT_TRUE(it.atEnd());
  EXPECT_EQ(it.insertAfter(9), nullptr);
  EXPECT_EQ(it.insertBefore(9), nullptr);
  // With no current element remove() does nothing; the three elements checked next are still
  // there.
  it.remove();
  EXPECT_EQ(forward(list), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(backward(list), (std::vector<int>{3, 2, 0}));

  it.toFirst();
  // Removing makes the following element current, which is why three calls in a row empty the list
  // without a next() between them.
  it.remove();
  it.remove();
  it.remove();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(forward(list), std::vector<int>{});
  // Adding to a list that was emptied through an iterator shows that no stale end of the list was
  // left behind.
  list.add(5);
  EXPECT_EQ(backward(list), std::vector<int>{5});
}

TEST(QNTlist2, CopiesShareUntilFirstChange) {
  QNTlist2<int> a = listOf({1, 2});
  QNTlist2<int> b = a;
  {
    QNTlistIterC2<int> ia(a);
    QNTlistIterC2<int> ib(b);
    EXPECT_EQ(ia.get(), ib.get());  // reading shares the nodes
  }
  b.add(3);
  EXPECT_EQ(forward(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(forward(b), (std::vector<int>{1, 2, 3}));

  QNTlist2<int> c = a;
  QNTlistIter2<int> ic(c);  // splits c off at once
  QNTlistIterC2<int> ia(a);
  EXPECT_NE(ic.get(), ia.get());
  ic.remove();
  EXPECT_EQ(forward(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(forward(c), (std::vector<int>{2}));

  const QNTlist2<int>& alias = a;
  a = alias;
  EXPECT_EQ(forward(a), (std::vector<int>{1, 2}));
}

TEST(QNTlist2, CopyTakenWhileModifyingIteratorIsOpenIsNotChangedThroughIt) {
  QNTlist2<int> list = listOf({1, 2, 3});
  QNTlistIter2<int> it(list);
  it.next();  // at the 2
  QNTlist2<int> snapshot = list;
  // The snapshot shares the nodes at this moment, so the insertion has to split the list off and
  // still keep the iterator's place: the 5 lands after the 2 in the list's own nodes.
  it.insertAfter(5);
  EXPECT_EQ(forward(snapshot), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 5, 3}));
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(snapshot.count(), 3);
}

TEST(QNTlist2, RandomChangesMatchAModel) {
  std::mt19937 rng(3);
  QNTlist2<int> list;
  std::list<int> model;
  std::vector<std::pair<QNTlist2<int>, std::vector<int>>> snapshots;
  for (int step = 0; step < 2000; ++step) {
    const int value = static_cast<int>(rng() % 100);
    const int n = static_cast<int>(model.size());
    // An empty list has no position to edit, so it gets an addition. The continue also skips the
    // snapshot and the count check for that step.
    if (n == 0 || rng() % 3 == 0) {
      list.add(value);
      model.push_back(value);
      continue;
    }
    const int index = static_cast<int>(rng() % n);
    QNTlistIter2<int> it(list);
    // A new iterator stands at the first element, so index steps bring it to the place that
    // std::next gives in the model.
    for (int i = 0; i < index; ++i) it.next();
    auto where = std::next(model.begin(), index);
    switch (rng() % 3) {
      case 0:
        it.insertAfter(value);
        model.insert(std::next(where), value);
        break;
      case 1:
        it.insertBefore(value);
        model.insert(where, value);
        break;
      default: it.remove(); model.erase(where);
    }
    // Taken while the modifying iterator is still open. The snapshots are compared after the last
    // step, so a later edit that reached shared nodes would show there.
    if (step % 100 == 0) snapshots.emplace_back(list, std::vector<int>(model.begin(), model.end()));
    ASSERT_EQ(list.count(), static_cast<int>(model.size()));
  }
  EXPECT_EQ(forward(list), std::vector<int>(model.begin(), model.end()));
  EXPECT_EQ(backward(list), std::vector<int>(model.rbegin(), model.rend()));
  for (const auto& [copy, expected] : snapshots) EXPECT_EQ(forward(copy), expected);
}

}  // namespace
