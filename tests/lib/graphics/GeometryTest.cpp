// Positions, sizes and rectangles: the centring rule and every geometry operation.
#include <climits>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCdrawable.h"
#include "graphics/GRCpoint.h"
#include "graphics/GRCrect.h"

namespace {

// A positioned drawable that draws nothing.
struct Placed : GRCdrawPos {
  using GRCdrawPos::GRCdrawPos;
  void draw(GRCdisplay&, const GRCpoint&) override {}
};

// A negative coordinate -n asks for the centre to be at n, and what is stored is n minus half the
// size, rounded down. So -128 with size 50 gives 128 - 25 = 103. Size -3 has the half -2, not -1,
// so -3 gives 3 + 2 = 5.
struct Centring {
  int32_t c, size, stored;
};

TEST(Geometry, NegativeCoordinatesAreCentredOnceForTheirSize) {
  const Centring cases[] = {{-1, 3, 0},     {-1, 1, 1},      {0, 40, 0}, {5, 40, 5},
                            {-10, 40, -10}, {-128, 50, 103}, {-3, 4, 1}, {-3, -3, 5}};
  for (const Centring& c : cases) {
    SCOPED_TRACE(testing::Message() << "c " << c.c << " size " << c.size);
    EXPECT_EQ(c.stored, GRCdrawPos::centred(c.c, c.size));
    const Placed sized(GRCpoint(c.c, c.c), GRCpoint(c.size, c.size));
    EXPECT_EQ(GRCpoint(c.stored, c.stored), sized.position());
  }
  // Without a size there is no half to subtract, so negative coordinates are kept as they are.
  const Placed unsized(GRCpoint(-1, -7));
  EXPECT_EQ(GRCpoint(-1, -7), unsized.position());
}

TEST(Geometry, PointArithmeticWrapsLike32Bits) {
  EXPECT_EQ(GRCpoint(5, -1), GRCpoint(2, 3) + GRCpoint(3, -4));
  EXPECT_EQ(GRCpoint(-1, 7), GRCpoint(2, 3) - GRCpoint(3, -4));
  GRCpoint p(1, 1);
  // 1 + INT32_MAX has to come out as INT32_MIN. Signed overflow is undefined in C++, so the
  // operators cannot rely on a plain int addition here.
  p += GRCpoint(INT32_MAX, 0);
  EXPECT_EQ(GRCpoint(INT32_MIN, 1), p);
  p -= GRCpoint(1, 2);
  EXPECT_EQ(GRCpoint(INT32_MAX, -1), p);
  // 16.16 products: 3 x 1.5 = 4.5 -> 4; -3 x 1.5 = -4.5 -> -5 (arithmetic shift).
  EXPECT_EQ(GRCpoint(4, -5), GRCpoint(3, -3).scaled(GRCpoint(0x18000, 0x18000)));
  // 0x8000 is one half in 16.16, so 128 becomes 64.
  EXPECT_EQ(GRCpoint(1, 64), GRCpoint(2, 128).scaledBy(0x8000));
  // The product keeps its low 32 bits: 0x10000 x 0x10000 = 2^32 -> 0.
  EXPECT_EQ(GRCpoint(0, 0), GRCpoint(0x10000, 0).scaled(GRCpoint(0x10000, 0)));
  // 0x8000 x 0x10000 is 2^31, which as a signed 32-bit value is INT32_MIN. The shift keeps the
  // sign, so a positive coordinate comes back as -32768.
  EXPECT_EQ(GRCpoint(INT32_MIN >> 16, 0), GRCpoint(0x8000, 0).scaledBy(0x10000));
  // The larger value is taken for each coordinate by itself: 4 from the first point and 9 from the
  // second.
  EXPECT_EQ(GRCpoint(4, 9), GRCpoint(4, 2).max(GRCpoint(-1, 9)));
  EXPECT_EQ(3, GRCpoint(3, 4).along(true));
  EXPECT_EQ(4, GRCpoint(3, 4).along(false));
  EXPECT_EQ(GRCpoint(4, 3), GRCpoint(3, 4).ordered(false));
  EXPECT_EQ(GRCpoint(3, 4), GRCpoint(3, 4).ordered(true));
  GRCpoint s(3, 4);
  s.swap();
  EXPECT_EQ(GRCpoint(4, 3), s);
}

TEST(Geometry, AlignMovesByHalfOrWholeSizePerByte) {
  // The low byte moves x and the high byte y: 1 goes back by half the size, 2 by the whole size,
  // and other values do not move. For a size of 11 x 7 the halves are 5 and 3, so 0x0102 gives
  // (100 - 11, 50 - 3) = (89, 47), and 0xFF01 changes only x.
  const struct {
    uint16_t alignment;
    GRCpoint expected;
  } cases[] = {{0x0000, {100, 50}}, {0x0001, {95, 50}}, {0x0002, {89, 50}}, {0x0100, {100, 47}},
               {0x0200, {100, 43}}, {0x0201, {95, 43}}, {0x0102, {89, 47}}, {0x0303, {100, 50}},
               {0x0003, {100, 50}}, {0xFF01, {95, 50}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
    EXPECT_EQ(c.expected, GRCpoint(100, 50).align(GRCpoint(11, 7), c.alignment));
  }
}

TEST(Geometry, EdgeDistanceIsNegativeOutside) {
  // The expected value is the smallest of x, y, 9 - x and 9 - y for a size of 10 x 10. Point (5,
  // 5) gives 4 because the last column is 9, and (-1, 12) gives -3, the worse of its two excesses.
  const struct {
    GRCpoint p;
    int32_t expected;
  } cases[] = {{{0, 5}, 0},   {{4, 4}, 4},   {{12, 4}, -3}, {{9, 9}, 0},   {{5, 5}, 4},
               {{-2, 5}, -2}, {{4, 10}, -1}, {{1, 3}, 1},   {{-1, 12}, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
    EXPECT_EQ(c.expected, c.p.edgeDistance(GRCpoint(10, 10)));
  }
}

TEST(Geometry, ClipSizeCutsToTheLimit) {
  // Each extent is cut to the limit minus the position, and only at the right and bottom. At x =
  // -5 the limit leaves 20 + 5 = 25, so a width of 30 becomes 25 while 10 stays whole. If either
  // extent has nothing left, the result is false and both become 0.
  const struct {
    GRCpoint size, position;
    bool kept;
    GRCpoint expected;
  } cases[] = {{{10, 10}, {0, 0}, true, {10, 10}},   {{10, 10}, {15, 0}, true, {5, 10}},
               {{10, 10}, {5, 18}, true, {10, 2}},   {{10, 10}, {20, 0}, false, {0, 0}},
               {{10, 10}, {0, 25}, false, {0, 0}},   {{0, 5}, {0, 0}, false, {0, 0}},
               {{10, 10}, {-5, -5}, true, {10, 10}}, {{30, 4}, {-5, 0}, true, {25, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at (" << c.position.x << ", " << c.position.y << ")");
    GRCpoint size = c.size;
    EXPECT_EQ(c.kept, size.clipSize(c.position, GRCpoint(20, 20)));
    EXPECT_EQ(c.expected, size);
  }
}

GRCrect R(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h}; }

TEST(Geometry, RectangleBasics) {
  EXPECT_EQ(R(1, 2, 3, 4), GRCrect(GRCpoint(1, 2), GRCpoint(3, 4)));
  GRCrect r;
  EXPECT_EQ(R(5, 6, 7, 8), r.set(5, 6, 7, 8));
  EXPECT_EQ(GRCpoint(8, 10), r.centre());
  EXPECT_EQ(GRCpoint(3, 0), R(0, 0, 7, 1).centre());
  // The half is rounded down here too: -1 gives -1, where integer division would give 0.
  EXPECT_EQ(GRCpoint(-1, -1), R(0, 0, -1, -1).centre());
  // The plus sign adds the four fields one by one; it does not join the rectangles.
  EXPECT_EQ(R(6, 8, 10, 12), R(5, 6, 7, 8) + R(1, 2, 3, 4));
  r += R(1, 1, 1, 1);
  EXPECT_EQ(R(6, 7, 8, 9), r);
  EXPECT_EQ(R(INT32_MIN, 0, 0, 0), R(INT32_MAX, 0, 0, 0) + R(1, 0, 0, 0));
  // Each side moves in by 1, so the corner goes up by 1 and both extents shrink by 2; a negative
  // inset grows the rectangle the same way.
  EXPECT_EQ(R(3, 4, 4, 3), R(2, 3, 6, 5).inset(1));
  EXPECT_EQ(R(1, 2, 8, 7), R(2, 3, 6, 5).inset(-1));
}

TEST(Geometry, BoundAndUnite) {
  EXPECT_EQ(R(0, 0, 25, 25), R(0, 0, 10, 10).bound(R(20, 20, 5, 5)));
  // bound has no emptiness test.
  EXPECT_EQ(R(0, 0, 10, 10), R(0, 0, 10, 10).bound(R(5, 5, 0, 0)));
  EXPECT_EQ(R(0, 0, 7, 7), R(5, 5, 0, 0).bound(R(0, 0, 7, 7)));
  // unite passes over an empty rectangle, whereas bound would take its corner in and give (0, 0,
  // 6, 8).
  EXPECT_EQ(R(2, 3, 4, 5), R(0, 0, 0, 0).unite(R(2, 3, 4, 5)));
  EXPECT_EQ(R(2, 3, 4, 5), R(2, 3, 4, 5).unite(R(0, 0, 0, 0)));
  EXPECT_EQ(R(2, 3, 4, 5), R(2, 3, 4, 5).unite(R(9, 9, -1, 5)));
  // The right edges are 6 and 3, the bottoms 8 and 9, so the result reaches from (1, 3) to (6, 9).
  EXPECT_EQ(R(1, 3, 5, 6), R(2, 3, 4, 5).unite(R(1, 4, 2, 5)));
}

TEST(Geometry, ClipAndIntersect) {
  // Right and bottom edges are exclusive. In the first row one rectangle ends at 10 and the other
  // starts there, so they share nothing, and an empty result is all zeros rather than a position
  // with no size.
  const struct {
    GRCrect a, b, clipped, intersection;
  } cases[] = {
      {R(0, 0, 10, 10), R(10, 0, 5, 5), R(0, 0, 0, 0), R(0, 0, 0, 0)},
      {R(0, 0, 10, 10), R(5, 5, 10, 10), R(5, 5, 5, 5), R(5, 5, 5, 5)},
      {R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5), R(2, 3, 4, 5)},
      {R(-5, -5, 10, 10), R(0, 0, 20, 20), R(0, 0, 5, 5), R(0, 0, 5, 5)},
      {R(0, 0, 10, 0), R(0, 0, 10, 10), R(0, 0, 0, 0), R(0, 0, 0, 0)},
      {R(0, 0, 10, 10), R(20, 20, 5, 5), R(0, 0, 0, 0), R(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "b " << c.b.x << "," << c.b.y << "," << c.b.w << "," << c.b.h);
    GRCrect a = c.a;
    EXPECT_EQ(c.clipped, a.clip(c.b.x, c.b.y, c.b.w, c.b.h));
    EXPECT_EQ(c.intersection, GRCrect::intersect(c.a, c.b));
    EXPECT_EQ(c.intersection, GRCrect::intersect(c.b, c.a));
  }
}

TEST(Geometry, CornersBackAndForth) {
  GRCrect r = R(2, 3, 4, 5);
  EXPECT_EQ(R(2, 3, 6, 8), r.toCorners(true));
  // Works on what the first call left in r: 6 - 2 = 4 and 8 - 3 = 5 bring the size back.
  EXPECT_EQ(R(2, 3, 4, 5), r.toCorners(false));
}

TEST(Geometry, InsideOverlapsMeetsContains) {
  // Empty rectangles tell the three tests apart. At (4, 4) one is inside and meets the other but
  // overlaps nothing. At (10, 4) it is still inside, as its edge does not pass 10, but no longer
  // meets. At (12, 4) none of them holds.
  const struct {
    GRCrect r, o;
    bool inside, overlaps, meets;
  } cases[] = {
      {R(0, 0, 10, 10), R(0, 0, 10, 10), true, true, true},
      {R(2, 2, 3, 3), R(0, 0, 10, 10), true, true, true},
      {R(0, 0, 10, 10), R(2, 2, 3, 3), false, true, true},
      {R(10, 0, 5, 5), R(0, 0, 10, 10), false, false, false},
      {R(9, 9, 5, 5), R(0, 0, 10, 10), false, true, true},
      {R(4, 4, 0, 0), R(0, 0, 10, 10), true, false, true},
      {R(10, 4, 0, 0), R(0, 0, 10, 10), true, false, false},
      {R(12, 4, 0, 0), R(0, 0, 10, 10), false, false, false},
      {R(2, 2, 3, 3), R(0, 0, 10, 0), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.r.x << "," << c.r.y << "," << c.r.w << "," << c.r.h
                                    << " o " << c.o.w << "x" << c.o.h);
    EXPECT_EQ(c.inside, c.r.isInside(c.o));
    EXPECT_EQ(c.overlaps, c.r.overlaps(c.o));
    EXPECT_EQ(c.meets, c.r.meets(c.o));
  }
  const GRCrect r = R(3, 4, 5, 6);
  EXPECT_TRUE(r.contains(GRCpoint(3, 4)));
  // 3 + 5 = 8 is the first column outside; (7, 9) below is the last pixel inside.
  EXPECT_FALSE(r.contains(GRCpoint(8, 4)));
  EXPECT_FALSE(r.contains(GRCpoint(3, 10)));
  EXPECT_TRUE(r.contains(GRCpoint(7, 9)));
  EXPECT_FALSE(r.contains(GRCpoint(2, 4)));
}

TEST(Geometry, EdgesOfHugeRectanglesDoNotOverflow) {
  // Its right edge, INT32_MAX + 9, does not fit in 32 bits. Wrapped to a negative number, it would
  // make the tests below fail.
  const GRCrect big = R(INT32_MAX - 1, 0, 10, 10);
  EXPECT_TRUE(big.contains(GRCpoint(INT32_MAX, 5)));
  EXPECT_TRUE(big.overlaps(R(INT32_MAX, 0, 1, 1)));
  EXPECT_EQ(R(INT32_MAX - 1, 0, 1, 10), GRCrect(big).clip(0, 0, INT32_MAX, 20));
}

}  // namespace
