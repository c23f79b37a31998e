/*
 * Checks a copy-on-write vector that holds pointers to elements it owns. The element type counts
 * its live instances, and the fixture requires that count to be back at zero after each test, so
 * both leaks and double frees show up. The tests follow ownership through adding, taking out,
 * copying, clearing, sorting and filling a slot by hand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/containers/QNTvector.h"

namespace {

// An element that counts the live instances, to see what the vector creates and frees.
struct Tracked {
  static int live;
  std::string text;
  explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
  // Declaring a copy constructor means there is no implicit move constructor, so whichever way an
  // instance is made, live goes up by one.
  Tracked(const Tracked& other) : text(other.text) { ++live; }
  ~Tracked() { --live; }
};
int Tracked::live = 0;

class QNTvectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  // Runs after the test body has ended and its local vectors are destroyed, so the count must be
  // back at zero.
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or freed twice"; }
};

std::vector<std::string> texts(const QNTvector<Tracked>& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.count(); ++i) out.push_back(v.at(i)->text);
  return out;
}

QNTvector<Tracked> vectorOf(std::initializer_list<const char*> values) {
  QNTvector<Tracked> v;
  // The temporary dies at the end of the statement, which leaves just the vector's own element in
  // the live count.
  for (const char* value : values) v.add(Tracked(value));
  return v;
}

struct ByText : QNTcompare2<Tracked> {
  bool less(const Tracked& a, const Tracked& b) const override { return a.text < b.text; }
};

TEST_F(QNTvectorTest, AddGrowsAndAtCountsFromTheEnd) {
  QNTvector<Tracked> v;
  const int expected[] = {2, 2, 4, 4, 8};
  for (int i = 0; i < 5; ++i) {
    v.add(Tracked(std::string(1, static_cast<char>('a' + i))));
    EXPECT_EQ(v.capacity(), expected[i]);
  }
  EXPECT_EQ(Tracked::live, 5);
  // Negative indexes count from the end: with five elements -1 is the last and -5 the first, so -6
  // is already outside.
  EXPECT_EQ(v.at(-1)->text, "e");
  EXPECT_EQ(v.at(-5)->text, "a");
  EXPECT_EQ(v.at(-6), nullptr);
  EXPECT_EQ(v.at(5), nullptr);
  EXPECT_STREQ(v.typeName(), "vector");
}

TEST_F(QNTvectorTest, TakeAtHandsOverAndShrinks) {
  QNTvector<Tracked> v = vectorOf({"a", "b", "c", "d", "e", "f", "g", "h"});
  ASSERT_EQ(v.capacity(), 8);
  // The caller owns the element from here on and has to delete it; the vector has dropped its
  // pointer.
  Tracked* last = v.takeAt(-1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text, "h");
  delete last;
  // Seven elements are left, so the valid indexes run from -7 to 6.
  EXPECT_EQ(v.takeAt(7), nullptr);
  EXPECT_EQ(v.takeAt(-8), nullptr);
  // Capacity 8 holds until count 2, where it is at least three times the count, and then goes to
  // 3, 1 and 0.
  const int expected[] = {8, 8, 8, 8, 3, 1, 0};  // at counts 6 down to 0
  for (int i = 0; i < 7; ++i) {
    v.remove(0);
    EXPECT_EQ(v.capacity(), expected[i]) << "at count " << v.count();
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST_F(QNTvectorTest, CopiesShareUntilFirstChangeThenCopyElements) {
  QNTvector<Tracked> a = vectorOf({"x", "y"});
  QNTvector<Tracked> b = a;
  EXPECT_EQ(a.at(0), b.at(0));
  // Copying the vector created no elements; both vectors point to the same two.
  EXPECT_EQ(Tracked::live, 2);

  b.add(Tracked("z"));
  EXPECT_EQ(Tracked::live, 5);  // b has its own x and y now
  EXPECT_NE(a.at(0), b.at(0));
  EXPECT_EQ(texts(a), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(texts(b), (std::vector<std::string>{"x", "y", "z"}));

  QNTvector<Tracked> c = a;
  // c still shares with a here, so it must copy the elements before giving one away. Otherwise the
  // delete below would destroy an element that a still uses.
  Tracked* taken = c.takeAt(0);
  EXPECT_EQ(texts(a), (std::vector<std::string>{"x", "y"}));
  EXPECT_NE(taken, a.at(0));
  delete taken;

  const QNTvector<Tracked>& alias = b;
  b = alias;
  EXPECT_EQ(texts(b), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(QNTvectorTest, ClearOfSharedVectorLeavesTheOthersTheirElements) {
  QNTvector<Tracked> a = vectorOf({"p", "q", "r"});
  QNTvector<Tracked> b = a;
  QNTvector<Tracked> c = a;
  // Clearing a shared vector lets go of the shared elements without deleting them, so the live
  // count stays at 3 for b and c.
  a.clear();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(Tracked::live, 3);
  EXPECT_EQ(texts(b), (std::vector<std::string>{"p", "q", "r"}));
  EXPECT_EQ(texts(c), (std::vector<std::string>{"p", "q", "r"}));
  a.add(Tracked("s"));
  EXPECT_EQ(texts(b).size(), 3u);

  b.clear();
  c.clear();
  // The last of the sharing vectors has let go, which freed p, q and r; what remains is the s in
  // a.
  EXPECT_EQ(Tracked::live, 1);
}

TEST_F(QNTvectorTest, InsertSlotTakesOwnershipOfTheStoredElement) {
  QNTvector<Tracked> v = vectorOf({"a", "c"});
  // Unlike at(), this does not count negative positions from the end.
  EXPECT_EQ(v.insertSlot(-1), nullptr);
  EXPECT_EQ(v.insertSlot(3), nullptr);
  EXPECT_EQ(v.count(), 2);

  QNTvector<Tracked> copy = v;
  // The vector gives out the address of a new pointer slot. The caller must store a heap element
  // there before the vector is read, and the vector deletes that element later.
  Tracked** slot = v.insertSlot(1);
  ASSERT_NE(slot, nullptr);
  *slot = new Tracked("b");
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(texts(copy), (std::vector<std::string>{"a", "c"}));
}

TEST_F(QNTvectorTest, ToArrayCopiesThePointerArray) {
  QNTvector<Tracked> empty;
  int n = 9;
  EXPECT_EQ(empty.toArray(n), nullptr);
  EXPECT_EQ(n, 0);

  QNTvector<Tracked> v = vectorOf({"a", "b"});
  // The array is a copy, but its pointers lead to the vector's elements: free the array and leave
  // the elements alone.
  Tracked** array = v.toArray(n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(array[0], v.at(0));
  EXPECT_EQ(array[1], v.at(1));
  delete[] array;
}

TEST_F(QNTvectorTest, SortOrdersOnlyTheOwnCopy) {
  QNTvector<Tracked> v = vectorOf({"d", "b", "a", "c", "b"});
  QNTvector<Tracked> copy = v;
  // Sorting rearranges pointers, so v has to split off from the copy first or the copy's order
  // would change too.
  v.sort(QNTquicksort<Tracked>(), ByText());
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a", "b", "b", "c", "d"}));
  EXPECT_EQ(texts(copy), (std::vector<std::string>{"d", "b", "a", "c", "b"}));
}

}  // namespace
