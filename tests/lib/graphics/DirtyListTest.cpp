// The dirty list: the one-slot rule of sized displays, merging into several slots, the
// slot walk and the collapse on rewind.
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCdirtyList.h"
#include "graphics/GRCdisplay.h"

namespace {

GRCrect R(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h}; }

std::vector<GRCrect> walk(GRCdirtyList& list) {
  std::vector<GRCrect> found;
  list.rewind();
  GRCrect r;
  while (list.next(r)) found.push_back(r);
  return found;
}

TEST(DirtyList, StartsWithTenUnusedSlots) {
  GRCdirtyList list;
  EXPECT_EQ(10, list.slotCount());
  EXPECT_EQ(10, list.threshold());
  EXPECT_EQ(0, list.collapseFactor());
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(R(0, 0, 0, 0), list.bounds());
  EXPECT_TRUE(walk(list).empty());
}

TEST(DirtyList, OneSlotKeepsTheBoundingBox) {
  GRCdisplay display(GRCpoint(64, 32));
  GRCdirtyList& list = display.dirty();
  EXPECT_EQ(1, list.slotCount());
  list.add(R(0, 0, 10, 10));
  list.add(R(20, 20, 5, 5));
  EXPECT_EQ(std::vector<GRCrect>{R(0, 0, 25, 25)}, walk(list));
  // An empty rectangle changes nothing.
  list.add(R(100, 100, 0, 3));
  EXPECT_EQ(R(0, 0, 25, 25), list.slot(0).rect);
}

TEST(DirtyList, AnEmptyFirstRectangleIsReplacedByTheNext) {
  GRCdirtyList list;
  list.reset(1, 10, 0);
  list.add(R(5, 5, 0, 0));
  EXPECT_FALSE(list.isEmpty());
  EXPECT_TRUE(list.slot(0).used);
  EXPECT_EQ(R(5, 5, 0, 0), list.slot(0).rect);
  list.add(R(1, 1, 2, 2));
  EXPECT_EQ(R(1, 1, 2, 2), list.slot(0).rect);
}

TEST(DirtyList, TenSlotsMergeByGain) {
  GRCdirtyList list;
  const struct {
    GRCrect added;
    std::vector<GRCrect> slots;  // all ten, unused ones as (0, 0, 0, 0)
    std::vector<bool> used;
  } steps[] = {
      // Slot 0.
      {R(0, 0, 10, 10), {R(0, 0, 10, 10)}, {true}},
      // Gain -450: the last free slot.
      {R(100, 0, 10, 10),
       {R(0, 0, 10, 10), {}, {}, {}, {}, {}, {}, {}, {}, R(100, 0, 10, 10)},
       {true, false, false, false, false, false, false, false, false, true}},
      // Gain 25: merged into slot 0.
      {R(5, 0, 10, 10),
       {R(0, 0, 15, 10), {}, {}, {}, {}, {}, {}, {}, {}, R(100, 0, 10, 10)},
       {true, false, false, false, false, false, false, false, false, true}},
      // Inside slot 0: nothing changes.
      {R(2, 2, 3, 3),
       {R(0, 0, 15, 10), {}, {}, {}, {}, {}, {}, {}, {}, R(100, 0, 10, 10)},
       {true, false, false, false, false, false, false, false, false, true}},
      {R(12, 20, 10, 10),
       {R(0, 0, 15, 10), {}, {}, {}, {}, {}, {}, {}, R(12, 20, 10, 10), R(100, 0, 10, 10)},
       {true, false, false, false, false, false, false, false, true, true}},
      // Holds slot 0: replaces it only; slots 8 and 9 stay although they lie inside.
      {R(0, 0, 200, 200),
       {R(0, 0, 200, 200), {}, {}, {}, {}, {}, {}, {}, R(12, 20, 10, 10), R(100, 0, 10, 10)},
       {true, false, false, false, false, false, false, false, true, true}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "adding " << step.added.x << "," << step.added.y << ","
                                    << step.added.w << "," << step.added.h);
    list.add(step.added);
    for (int32_t i = 0; i < 10; ++i) {
      const bool used = i < int32_t(step.used.size()) && step.used[i];
      EXPECT_EQ(used, list.slot(i).used) << "slot " << i;
      if (used) {
        EXPECT_EQ(step.slots[i], list.slot(i).rect) << "slot " << i;
      }
    }
  }
  EXPECT_EQ(R(0, 0, 200, 200), list.bounds());
  EXPECT_EQ(40000 + 100 + 100, list.area());
  EXPECT_TRUE(list.intersects(R(101, 1, 1, 1)));
  EXPECT_FALSE(list.intersects(R(300, 1, 1, 1)));
  EXPECT_FALSE(list.intersects(R(5, 5, 0, 0)));
}

TEST(DirtyList, MergesUpToTheThreshold) {
  const struct {
    GRCrect second;
    int32_t slotsUsed;
  } cases[] = {{R(12, 0, 10, 10), 1}, {R(13, 0, 10, 10), 2}, {R(0, 12, 10, 10), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "second at " << c.second.x << "," << c.second.y);
    GRCdirtyList list;
    list.add(R(0, 0, 10, 10));
    list.add(c.second);
    EXPECT_EQ(size_t(c.slotsUsed), walk(list).size());
  }
}

TEST(DirtyList, AFullListMergesIntoTheBestSlotAndEqualGainsTakeTheFirst) {
  GRCdirtyList list;
  list.reset(2, 10, 0);
  list.add(R(0, 0, 10, 10));
  list.add(R(100, 0, 10, 10));
  // Equally bad for both: the first slot takes it.
  list.add(R(50, 50, 10, 10));
  EXPECT_EQ(R(0, 0, 60, 60), list.slot(0).rect);
  EXPECT_EQ(R(100, 0, 10, 10), list.slot(1).rect);
}

TEST(DirtyList, EmptyRectanglesAgainstEmptySlotsChangeNothing) {
  GRCdirtyList list;
  list.add(R(5, 5, 0, 0));
  // Both without area: gain 0, above the threshold, so no free slot is taken, and an
  // empty rectangle is not merged either.
  list.add(R(9, 9, 0, 0));
  EXPECT_EQ(size_t(1), walk(list).size());
  EXPECT_EQ(R(5, 5, 0, 0), list.slot(0).rect);
  // A rectangle with area replaces the empty slot it is merged into.
  list.add(R(1, 1, 2, 2));
  EXPECT_EQ(R(1, 1, 2, 2), list.slot(0).rect);
}

TEST(DirtyList, AListWithoutSlotsIgnoresAdditions) {
  GRCdirtyList list;
  list.reset(0, 10, 0);
  list.add(R(1, 1, 2, 2));
  list.add(R(3, 3, 2, 2));
  EXPECT_FALSE(list.isEmpty());
  EXPECT_TRUE(walk(list).empty());
  EXPECT_EQ(0, list.area());
  list.setWhole(GRCpoint(8, 8));
  EXPECT_TRUE(walk(list).empty());
}

TEST(DirtyList, RewindCollapsesWithAFactor) {
  // Three slots of 100 in a bounding box of 500: they collapse when the waste 200 is
  // below 3 x factor.
  const struct {
    int32_t factor;
    bool collapses;
  } cases[] = {{0, false}, {66, false}, {67, true}, {1000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor);
    GRCdirtyList list;
    list.reset(10, 10, c.factor);
    list.add(R(0, 0, 10, 10));
    list.add(R(20, 0, 10, 10));
    list.add(R(40, 0, 10, 10));
    const std::vector<GRCrect> slots = walk(list);
    if (c.collapses) {
      EXPECT_EQ(std::vector<GRCrect>{R(0, 0, 50, 10)}, slots);
      EXPECT_FALSE(list.isEmpty());
    } else {
      EXPECT_EQ((std::vector<GRCrect>{R(0, 0, 10, 10), R(40, 0, 10, 10), R(20, 0, 10, 10)}), slots);
    }
  }
}

TEST(DirtyList, RewindCollapsesOverlappingSlotsWithTheDefaultFactor) {
  GRCdirtyList list;
  // A threshold of -100 puts every rectangle into a free slot.
  list.reset(3, -100, 0);
  list.add(R(0, 0, 10, 10));
  list.add(R(5, 0, 10, 10));
  EXPECT_TRUE(list.slot(2).used);
  EXPECT_EQ(std::vector<GRCrect>{R(0, 0, 15, 10)}, walk(list));
}

TEST(DirtyList, ClearSetWholeAndTheWalk) {
  GRCdirtyList list;
  list.add(R(0, 0, 10, 10));
  list.add(R(100, 0, 10, 10));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(walk(list).empty());
  list.setWhole(GRCpoint(256, 64));
  EXPECT_EQ(std::vector<GRCrect>{R(0, 0, 256, 64)}, walk(list));
  GRCrect r;
  EXPECT_FALSE(list.next(r));
  EXPECT_EQ(10, list.cursor());
}

}  // namespace
