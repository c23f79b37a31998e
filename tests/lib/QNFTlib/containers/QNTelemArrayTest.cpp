/*
 * Checks an array of elements whose size is set at run time and which are copied in as raw bytes.
 * It allocates a first block at once and then grows by a fixed number of elements; compact gives
 * room back only when that is worth a whole step. Inserting and removing shift the elements behind
 * the position, so an element's address can change with either.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTelemArray.h"

namespace {

// Reads three bytes per element, so it fits only arrays with an element size of 3.
std::string contents(QNTelemArray& array) {
  std::string out;
  for (int i = 0; i < array.count(); ++i) out.append(reinterpret_cast<const char*>(array.at(i)), 3);
  return out;
}

TEST(QNTelemArray, SizesOfTheFirstBlock) {
  struct Case {
    int elemSize, growBy, wantElemSize, wantGrowBy;
  };
  // A growBy below 1 becomes as many elements as fit into 4096 bytes, but at least one: 4096 / 3
  // gives 1365, and 8192-byte elements give 1. An element size below 1 becomes 1.
  const Case cases[] = {
      {3, 0, 3, 1365}, {0, 0, 1, 4096}, {8192, 0, 8192, 1}, {4, 10, 4, 10}, {-2, -1, 1, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.elemSize) + "/" + std::to_string(c.growBy));
    QNTelemArray array(c.elemSize, c.growBy);
    EXPECT_EQ(c.wantElemSize, array.elemSize());
    EXPECT_EQ(c.wantGrowBy, array.growBy());
    EXPECT_EQ(c.wantGrowBy, array.capacity());
    EXPECT_EQ(0, array.count());
  }
}

TEST(QNTelemArray, ThreeByteElementsFillTheFirstBlockThenGrow) {
  QNTelemArray array(3, 0);
  for (int i = 0; i < 1365; ++i) array.insert("abc", -1);
  EXPECT_EQ(1365, array.capacity());
  // The block is full, so this insert adds another 1365 places and moves the old elements up by
  // one; the last of them is now at 1365.
  array.insert("xyz", 0);
  EXPECT_EQ(2730, array.capacity());
  EXPECT_EQ(1366, array.count());
  EXPECT_EQ("xyz", std::string(reinterpret_cast<const char*>(array.at(0)), 3));
  EXPECT_EQ("abc", std::string(reinterpret_cast<const char*>(array.at(1365)), 3));
}

TEST(QNTelemArray, InsertRemoveAndAtAsATable) {
  struct Step {
    char op;  // i insert, r remove
    const char* element;
    int position;
    const char* after;
  };
  // An insert at -1 or beyond the end appends. A remove outside the elements does nothing, as at 6
  // when the six elements are 0 to 5.
  const Step steps[] = {
      {'i', "aaa", 0, "aaa"},
      {'i', "bbb", -1, "aaabbb"},
      {'i', "ccc", 2, "aaabbbccc"},
      {'i', "ddd", 99, "aaabbbcccddd"},
      {'i', "eee", 0, "eeeaaabbbcccddd"},
      {'i', "fff", 1, "eeefffaaabbbcccddd"},
      {'r', "", -1, "eeefffaaabbbcccddd"},
      {'r', "", 6, "eeefffaaabbbcccddd"},
      {'r', "", 0, "fffaaabbbcccddd"},
      {'r', "", 4, "fffaaabbbccc"},
      {'r', "", 1, "fffbbbccc"},
  };
  // Steps of two make the array grow several times on the way, so the order is also checked across
  // new blocks.
  QNTelemArray array(3, 2);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.op) + s.element + std::to_string(s.position));
    if (s.op == 'i')
      array.insert(s.element, s.position);
    else
      array.remove(s.position);
    EXPECT_EQ(s.after, contents(array));
  }
  EXPECT_EQ(nullptr, array.at(-1));
  EXPECT_EQ(nullptr, array.at(array.count()));
}

TEST(QNTelemArray, CompactFreesOnlyWholeSteps) {
  QNTelemArray array(1, 4);
  // Nine elements need three steps of four, hence 12 places.
  for (int i = 0; i < 9; ++i) array.insert("x", -1);
  EXPECT_EQ(12, array.capacity());
  for (int i = 0; i < 4; ++i) array.remove(0);
  array.compact();  // 12 -> 5 frees 7 >= 4
  EXPECT_EQ(5, array.capacity());
  array.remove(0);
  array.compact();  // 5 -> 4 frees 1 < 4
  EXPECT_EQ(5, array.capacity());
  // With no elements left the target is 4 and not 0, so again only one place would come free.
  for (int i = 0; i < 4; ++i) array.remove(0);
  array.compact();  // never below growBy
  EXPECT_EQ(5, array.capacity());
  EXPECT_EQ(0, array.count());
}

}  // namespace
