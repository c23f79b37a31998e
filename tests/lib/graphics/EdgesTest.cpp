// Every shape and blit drawn across each edge and corner of a small display that borrows
// its pixels from a buffer with guard words around it: nothing is written outside the
// display, and the inside is the same drawing on a large display cut to the small one.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCboxB.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCcanvas.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCcopy.h"
#include "graphics/GRCdrawSquare.h"
#include "graphics/GRCellipseB.h"
#include "graphics/GRCellipseF.h"
#include "graphics/GRCline.h"
#include "graphics/GRCpicswap.h"
#include "graphics/GRCpixel.h"
#include "graphics/GRCpoly.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"

namespace {

constexpr int32_t kWidth = 12;
constexpr int32_t kHeight = 8;
// Makes the large display 60 x 56. The lowest origin, -20, lands at 4 there, and a 9 x 6 box from
// the highest, (15, 11), ends at (48, 41), so it is still drawn whole.
constexpr int32_t kMargin = 24;  // of the large display around the small one
// Catches a stray write up to five rows of 12 above or below the pixels. One past the side of a
// middle row lands in the neighbouring row instead, which differences has to show.
constexpr size_t kGuard = 64;    // guard words before and after the small display's pixels
constexpr uint32_t kGuardWord = 0xDEADBEEF;

using Drawing = std::function<void(GRCdisplay&, const GRCpoint&)>;

// A test calls reset, draws on small at a point and on large at that point plus kMargin, then asks
// guardsKept and differences.
struct Edges {
  Edges()
      : store(kGuard + kWidth * kHeight + kGuard, kGuardWord),
        small(GRCpoint(kWidth, kHeight), store.data() + kGuard),
        large(GRCpoint(kWidth + 2 * kMargin, kHeight + 2 * kMargin)) {}

  // The records are emptied after the pixels are cleared, so a slot read later belongs to the
  // drawing. The guard words are not restored here.
  void reset() {
    small.clear(0);
    small.dirty().clear();
    large.clear(0);
    large.dirty().clear();
  }
  bool guardsKept() const {
    // One loop walks both guards from their outer ends: i = 0 looks at words 0 and 223 of the 224,
    // i = 63 at words 63 and 160.
    for (size_t i = 0; i < kGuard; ++i) {
      if (store[i] != kGuardWord || store[store.size() - 1 - i] != kGuardWord) return false;
    }
    return true;
  }
  // The pixels of the small display that differ from the large one's inside.
  std::string differences() const {
    // Stays empty when the displays agree. An entry such as "(3,2)=7/0" means that small holds 7
    // at x 3, y 2 where large holds 0.
    std::string found;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t mine = small.pixels()[y * kWidth + x];
        const uint32_t theirs = large.getPixel(GRCpoint(x + kMargin, y + kMargin));
        if (mine != theirs) {
          found += "(" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(mine) +
                   "/" + std::to_string(theirs) + " ";
        }
      }
    }
    return found;
  }

  // Has to stay declared before small: members are initialised in this order, and small is given a
  // pointer into this vector. Resizing it later could move the words away from under small.
  std::vector<uint32_t> store;
  GRCdisplay small;
  GRCdisplay large;
};

// Origins across every edge and corner, and well outside.
std::vector<GRCpoint> origins() {
  std::vector<GRCpoint> points;
  // Gives 11 x 11 = 121 points; x = 11 and y = 7 are the last column and row inside the small
  // display, 12 and 8 the first outside.
  for (int32_t x : {-20, -7, -3, -1, 0, 4, 8, 10, 11, 12, 15}) {
    for (int32_t y : {-20, -6, -2, -1, 0, 3, 5, 6, 7, 8, 11}) points.emplace_back(x, y);
  }
  return points;
}

// Paints every pixel of its window with 7.
class Painter : public GRCdrawSquare {
 public:
  Painter() : GRCdrawSquare(GRCpoint(0, 0), GRCpoint(6, 5)) {}
  // Has no bounds check, so staying inside the display rests on first, stride and size being cut
  // to it before the call.
  void paint(uint32_t* first, int32_t stride, const GRCpoint& size) override {
    for (int32_t j = 0; j < size.y; ++j) {
      for (int32_t i = 0; i < size.x; ++i) first[j * stride + i] = 7;
    }
  }
};

template <class Shape>
Drawing shape(Shape prototype) {
  // The lambda owns a copy of the shape, and mutable lets it pass that copy on as a non-const
  // object. The same copy serves every origin, so a change made to it while drawing would carry
  // over.
  return [prototype](GRCdisplay& display, const GRCpoint& origin) mutable {
    display.drawAt(prototype, origin);
  };
}

const uint32_t kBlock[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3

Drawing blit(uint32_t code, bool anchor, bool opaque) {
  return [=](GRCdisplay& display, const GRCpoint& origin) {
    display.blit(GRCpoint(0, 0), GRCpoint(5, 3), kBlock, -1, origin, code, anchor, opaque, 5);
  };
}

Drawing filteredBlit(uint32_t code) {
  // Static because the returned function uses it after this call has ended. It has one entry for
  // each of the 15 words of kBlock.
  static const uint8_t mask[] = {1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1};
  return [=](GRCdisplay& display, const GRCpoint& origin) {
    display.blitFiltered(GRCpoint(0, 0), GRCpoint(5, 3), kBlock, -1, origin, code, true, nullptr,
                         mask);
  };
}

struct Case {
  std::string name;
  Drawing draw;
  bool sameRecord;  // records the same rectangle whatever the display's size
  // At a negative origin a blit refuses to draw and the pieces of a rounded rectangle
  // are centred: only the guards are checked there.
  bool placedOnly = false;
};

std::vector<Case> translatableCases() {
  GRCcircleB thinQuarter(GRCpoint(0, 0), 9, 3, 1);
  thinQuarter.octants = 0x0C;
  GRCroundrectF capsule(GRCpoint(0, 0), GRCpoint(10, 6), 4, 0);
  std::vector<Case> cases = {
      {"pixel", shape(GRCpixel(GRCpoint(0, 0), 3)), true},
      {"boxF", shape(GRCboxF(GRCpoint(0, 0), GRCpoint(7, 5), 3)), false},
      {"boxF-negative", shape(GRCboxF(GRCpoint(0, 0), GRCpoint(-7, -5), 3)), false},
      {"boxB", shape(GRCboxB(GRCpoint(0, 0), GRCpoint(9, 6), 3, 2)), true},
      {"boxB-negative", shape(GRCboxB(GRCpoint(0, 0), GRCpoint(-9, -6), 3, 1)), true},
      {"circleF", shape(GRCcircleF(GRCpoint(0, 0), 7, 3)), true},
      {"circleB-thin", shape(GRCcircleB(GRCpoint(0, 0), 8, 3, 1)), true},
      {"circleB-thick", shape(GRCcircleB(GRCpoint(0, 0), 9, 3, 3)), true},
      {"circleB-quarter", shape(thinQuarter), true},
      {"ellipseF", shape(GRCellipseF(GRCpoint(0, 0), GRCpoint(9, 5), 3)), true},
      {"ellipseF-line", shape(GRCellipseF(GRCpoint(0, 0), GRCpoint(1, 9), 3)), true},
      {"ellipseB", shape(GRCellipseB(GRCpoint(0, 0), GRCpoint(11, 7), 3, 2)), true},
      {"roundrectF", shape(capsule), true, true},
      {"roundrectF-square", shape(GRCroundrectF(GRCpoint(0, 0), GRCpoint(6, 4), 4, 100)), false,
       true},
      {"drawSquare", shape(Painter()), false},
  };
  // Four cases per code, 24 in all: opaque with and without anchor, keyed, and filtered. Code 0 is
  // the one whose recorded rectangle is not compared.
  for (uint32_t code = 0; code <= 5; ++code) {
    for (bool anchor : {false, true}) {
      cases.push_back({"blit-" + std::to_string(code) + (anchor ? "-anchor" : ""),
                       blit(code, anchor, true), code != 0, true});
    }
    cases.push_back(
        {"blit-keyed-" + std::to_string(code), blit(code, true, false), code != 0, true});
    cases.push_back({"blit-filtered-" + std::to_string(code), filteredBlit(code), code != 0, true});
  }
  return cases;
}

TEST(Edges, ShapesAndBlitsAcrossEveryEdgeWriteOnlyTheirInside) {
  Edges edges;
  for (const Case& c : translatableCases()) {
    for (const GRCpoint& at : origins()) {
      SCOPED_TRACE(testing::Message() << c.name << " at (" << at.x << ", " << at.y << ")");
      edges.reset();
      c.draw(edges.small, at);
      // Stops the whole test, since damaged guards would make each later case fail as well.
      ASSERT_TRUE(edges.guardsKept());
      if (c.placedOnly && (at.x < 0 || at.y < 0)) continue;
      c.draw(edges.large, at + GRCpoint(kMargin, kMargin));
      EXPECT_EQ("", edges.differences());
      // Without a record on the large display slot 0 has nothing to compare. Otherwise its
      // rectangle is moved back by the margin but not cut: one starting at x = 4 on the large
      // display must start at -20 on the small one.
      if (c.sameRecord && !edges.large.dirty().isEmpty()) {
        GRCrect expected = edges.large.dirty().slot(0).rect;
        expected.x -= kMargin;
        expected.y -= kMargin;
        EXPECT_EQ(expected, edges.small.dirty().slot(0).rect);
      }
    }
  }
}

TEST(Edges, ThickLinesAlongTheEdgesWriteOnlyTheirInside) {
  Edges edges;
  const struct {
    GRCpoint from, to;
  } lines[] = {{{0, 6}, {11, 7}},  {{10, 0}, {11, 7}}, {{0, 7}, {11, 7}},
               {{11, 0}, {11, 7}}, {{6, 7}, {0, 2}},   {{11, 3}, {3, 7}}};
  for (const auto& l : lines) {
    // The end points all lie inside the display, so it is the thickness that takes a line over the
    // edge; 30 is more than the display's width and height.
    for (int32_t thickness : {2, 4, 30}) {
      SCOPED_TRACE(testing::Message() << "(" << l.from.x << "," << l.from.y << ")-(" << l.to.x
                                      << "," << l.to.y << ") thickness " << thickness);
      edges.reset();
      GRCline line(l.from, l.to, 3, thickness, kGrcNoColour);
      edges.small.draw(line);
      const GRCpoint shift(kMargin, kMargin);
      GRCline moved(l.from + shift, l.to + shift, 3, thickness, kGrcNoColour);
      edges.large.draw(moved);
      ASSERT_TRUE(edges.guardsKept());
      EXPECT_EQ("", edges.differences());
      GRCrect expected = edges.large.dirty().slot(0).rect;
      expected.x -= kMargin;
      expected.y -= kMargin;
      EXPECT_EQ(expected, edges.small.dirty().slot(0).rect);
    }
  }
}

TEST(Edges, ShapesThatReadOrClampWriteNothingOutside) {
  Edges edges;
  // The corners (0, 0), (30, 4), (-10, 20) and (5, -9) span 40 x 29, more than the display, so the
  // polygon crosses an edge wherever its origin is.
  const int32_t xs[] = {0, 30, -10, 5};
  const int32_t ys[] = {0, 4, 20, -9};
  GRCcanvas canvas(GRCpoint(6, 5));
  canvas.clear(2);
  canvas.orientation = 3;
  canvas.anchor = true;
  GRCpicswap swap(GRCpoint(0, 0), GRCpoint(8, 6));
  const std::vector<Case> cases = {
      {"line", shape(GRCline(GRCpoint(0, 0), GRCpoint(-30, 40), 3, 5, kGrcNoColour)), false},
      {"poly", shape(GRCpoly(4, xs, ys, 3, false, 3)), false},
      {"roundrectB", shape(GRCroundrectB(GRCpoint(0, 0), GRCpoint(14, 9), 3, 0, 3)), false},
      {"roundrectB-square", shape(GRCroundrectB(GRCpoint(0, 0), GRCpoint(14, 9), 3, 100, 2)),
       false},
      {"copy-out", shape(GRCcopy(GRCpoint(0, 0), GRCpoint(6, 5), GRCpoint(9, 5), 99)), false},
      {"copy-in",
       [](GRCdisplay& display, const GRCpoint& at) {
         // The reverse of copy-out: here the wandering point is the copy's third argument, while
         // the origin passed to drawAt stays at (3, 2).
         GRCcopy copy(GRCpoint(0, 0), GRCpoint(6, 5), at, 99);
         display.drawAt(copy, GRCpoint(3, 2));
       },
       false},
      {"canvas", [&canvas](GRCdisplay& display, const GRCpoint& at) { canvas.drawTo(display, at); },
       false},
      {"picswap",
       [&swap](GRCdisplay& display, const GRCpoint& at) {
         // Captures first, from a rectangle that may lie partly or wholly outside, then draws at
         // the same place and again 3 further right and down. One swap serves all origins, so its
         // state carries over.
         swap.capture(display, GRCrect(at.x, at.y, 8, 6));
         display.drawAt(swap, at);
         display.drawAt(swap, GRCpoint(at.x + 3, at.y + 3));
       },
       false},
  };
  for (const Case& c : cases) {
    for (const GRCpoint& at : origins()) {
      SCOPED_TRACE(testing::Message() << c.name << " at (" << at.x << ", " << at.y << ")");
      edges.reset();
      // Gives the pixels the distinct values 1 to 96, so that drawings which read the display find
      // something other than the zeros left by reset.
      for (int32_t i = 0; i < kWidth * kHeight; ++i) edges.small.pixels()[i] = uint32_t(i + 1);
      c.draw(edges.small, at);
      ASSERT_TRUE(edges.guardsKept());
    }
  }
}

TEST(Edges, FillRectCutsAtEveryEdge) {
  Edges edges;
  for (const GRCpoint& at : origins()) {
    SCOPED_TRACE(testing::Message() << "(" << at.x << ", " << at.y << ")");
    edges.reset();
    // The reference on the large display comes from GRCboxF and not from fillRect, so the two must
    // also agree on which pixels a 9 x 6 area covers.
    edges.small.fillRect(at, 9, 6, 3);
    GRCboxF box(GRCpoint(0, 0), GRCpoint(9, 6), 3);
    edges.large.drawAt(box, at + GRCpoint(kMargin, kMargin));
    ASSERT_TRUE(edges.guardsKept());
    EXPECT_EQ("", edges.differences());
  }
}

}  // namespace
