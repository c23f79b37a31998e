/*
 * Checks a table of number pairs searched from the front in either direction, with a default given
 * by the caller when nothing matches.
 */
#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTvalueMap.h"

namespace {

TEST(QNTvalueMap, TheFirstMatchingPairWinsEitherWay) {
  // 1 occurs twice on the left and 20 twice on the right, so each direction has a duplicate that
  // must lose to the earlier pair.
  const QNTvalueMap::Pair pairs[] = {{1, 10}, {2, 20}, {1, 30}, {3, 20}};
  const QNTvalueMap map(pairs, 4);
  EXPECT_EQ(map.lookup(1, -1), 10);
  EXPECT_EQ(map.lookup(3, -1), 20);
  EXPECT_EQ(map.lookup(4, -7), -7);
  EXPECT_EQ(map.reverseLookup(20, -1), 2);
  EXPECT_EQ(map.reverseLookup(30, -1), 1);
  EXPECT_EQ(map.reverseLookup(40, -9), -9);
}

TEST(QNTvalueMap, AnEmptyOrMissingTableGivesTheDefault) {
  const QNTvalueMap::Pair pairs[] = {{1, 10}};
  for (const QNTvalueMap& map :
       {QNTvalueMap(nullptr, 3), QNTvalueMap(pairs, 0), QNTvalueMap(pairs, -2)}) {
    EXPECT_EQ(map.count(), 0);
    EXPECT_EQ(map.lookup(1, 5), 5);
    EXPECT_EQ(map.reverseLookup(10, 6), 6);
  }
}

}  // namespace
