// The display surface: sizing, the pixel operations, the blits in every orientation,
// copies between displays, the canvas and the filters.
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCcanvas.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfilter.h"
#include "support/DisplayPicture.h"

namespace {

using qntest::displayShows;

using grctest::Cleared;
using grctest::R;
using grctest::RecordingFilter;

// Counts the runs of the hook that follows a drawing, so a test can tell a drawing that took place
// from one that was skipped.
class CountingDisplay : public GRCdisplay {
 public:
  using GRCdisplay::GRCdisplay;
  void afterDraw() override { ++hooks; }
  int hooks = 0;
};

TEST(Display, SizingAndOwnership) {
  GRCdisplay unsized;
  EXPECT_FALSE(unsized.hasPixels());
  // A display without pixels keeps the dirty list's ten slots, and giving it a size reduces them
  // to one.
  EXPECT_EQ(10, unsized.dirty().slotCount());
  // The caller keeps this buffer and must let it outlive its use by the display. It needs width x
  // height entries, here 3 x 2.
  uint32_t borrowed[6] = {};
  GRCdisplay display(GRCpoint(3, 2), borrowed);
  EXPECT_EQ(borrowed, display.pixels());
  EXPECT_FALSE(display.ownsPixels());
  EXPECT_EQ(1, display.dirty().slotCount());
  // Setting a size makes the display switch from the borrowed buffer to one of its own.
  display.setSize(GRCpoint(4, 4));
  EXPECT_TRUE(display.ownsPixels());
  EXPECT_EQ(GRCpoint(4, 4), display.size());
  display.dirty().reset(5, 10, 0);
  CountingDisplay counting;
  // One zero side is enough to leave the display without pixels, and the size then reads (0, 0),
  // not (0, 64).
  counting.setSize(GRCpoint(0, 64));
  EXPECT_FALSE(counting.hasPixels());
  EXPECT_EQ(GRCpoint(0, 0), counting.size());
  EXPECT_EQ(10, counting.dirty().slotCount());
  GRCboxF box(GRCpoint(0, 0), GRCpoint(2, 2), 1);
  // Drawing without pixels and drawing a null pointer are both quietly skipped, and the hook does
  // not run.
  counting.draw(box);
  counting.drawAt(&box, GRCpoint(1, 1));
  counting.draw(static_cast<GRCdrawPos*>(nullptr));
  EXPECT_EQ(0, counting.hooks);
  GRCdisplay tooSmall(GRCpoint(5, 0));
  EXPECT_FALSE(tooSmall.hasPixels());
  EXPECT_EQ(10, tooSmall.dirty().slotCount());
}

TEST(Display, DrawRunsTheHookAfterEachDrawing) {
  CountingDisplay display(GRCpoint(8, 8));
  GRCboxF box(GRCpoint(1, 1), GRCpoint(2, 2), 1);
  display.draw(box);
  display.drawAt(box, GRCpoint(4, 4));
  display.drawAt(static_cast<GRCdrawable*>(nullptr), GRCpoint(4, 4));
  EXPECT_EQ(2, display.hooks);
  // drawAt puts the box at (4, 4) instead of its own (1, 1), rather than adding the two. The one
  // slot joins (1, 1, 2, 2) and (4, 4, 2, 2) to (1, 1, 5, 5).
  EXPECT_EQ(R(1, 1, 5, 5), display.dirty().bounds());
}

TEST(Display, MaskPlaneIsDroppedWithANewSize) {
  GRCdisplay display(GRCpoint(3, 1));
  display.clear(7);
  display.pixels()[1] = 2;
  // The mask holds one byte per pixel, 1 where the pixel equals the given value and 0 elsewhere.
  // It is laid out for the current size, so it cannot survive a new one.
  display.makeMask(7);
  ASSERT_NE(nullptr, display.maskPlane());
  EXPECT_EQ(1, display.maskPlane()[0]);
  EXPECT_EQ(0, display.maskPlane()[1]);
  display.setSize(GRCpoint(8, 8));
  EXPECT_EQ(nullptr, display.maskPlane());
}

TEST(Display, PixelsClearAndFill) {
  Cleared c;
  GRCdisplay& d = c.display;
  // The top byte of a stored pixel is not part of the colour: getPixel returns 5.
  d.pixels()[0] = 0xAB000005;
  EXPECT_EQ(5u, d.getPixel(GRCpoint(0, 0)));
  d.clear(3);
  EXPECT_EQ(R(0, 0, 10, 8), d.dirty().bounds());
  d.dirty().clear();
  // The 5 x 5 area is cut to the 10 x 8 display, and only the 2 x 2 part that was stored is
  // recorded.
  d.fillRect(GRCpoint(8, 6), 5, 5, 9);
  EXPECT_EQ(R(8, 6, 2, 2), d.dirty().bounds());
  EXPECT_TRUE(displayShows(d, 7, 5, "333 / 399 / 399", 15));
  d.dirty().clear();
  // An area wholly off the display or without width records nothing, not even an empty rectangle.
  d.fillRect(GRCpoint(10, 0), 5, 5, 9);
  d.fillRect(GRCpoint(0, 0), 0, 5, 9);
  EXPECT_TRUE(d.dirty().isEmpty());
}

// The 3 x 2 block 1 2 3 / 4 5 6.
const uint32_t kBlock[] = {1, 2, 3, 4, 5, 6};

// One orientation code with the picture and the recorded area it must give. The picture shows only
// a window that starts at (2, 1).
struct BlitCase {
  uint32_t code;
  bool anchor;
  GRCrect recorded;
  const char* picture;  // the display's area (2, 1, 5, 5)
};

// The codes 1 and 2 flip the block vertically and horizontally, 3 and 4 turn it a quarter
// clockwise and counterclockwise, 5 turns it half way round, and 7 behaves like 0. Without the
// anchor, the result's upper left corner is at (4, 3). With it, the block's first pixel stays at
// (4, 3) and the rest extends to whichever side the orientation demands: for code 5, left and up.
TEST(Display, BlitsInEveryOrientation) {
  const BlitCase cases[] = {
      {0, false, R(4, 3, 3, 2), "..... / ..... / ..123 / ..456 / ....."},
      {1, false, R(4, 3, 3, 2), "..... / ..... / ..456 / ..123 / ....."},
      {2, false, R(4, 3, 3, 2), "..... / ..... / ..321 / ..654 / ....."},
      {3, false, R(4, 3, 2, 3), "..... / ..... / ..41. / ..52. / ..63."},
      {4, false, R(4, 3, 2, 3), "..... / ..... / ..36. / ..25. / ..14."},
      {5, false, R(4, 3, 3, 2), "..... / ..... / ..654 / ..321 / ....."},
      {7, false, R(4, 3, 3, 2), "..... / ..... / ..123 / ..456 / ....."},
      {0, true, R(4, 3, 3, 2), "..... / ..... / ..123 / ..456 / ....."},
      {1, true, R(4, 2, 3, 2), "..... / ..456 / ..123 / ..... / ....."},
      {2, true, R(2, 3, 3, 2), "..... / ..... / 321.. / 654.. / ....."},
      {3, true, R(3, 3, 2, 3), "..... / ..... / .41.. / .52.. / .63.."},
      {4, true, R(4, 1, 2, 3), "..36. / ..25. / ..14. / ..... / ....."},
      {5, true, R(2, 2, 3, 2), "..... / 654.. / 321.. / ..... / ....."},
      {7, true, R(4, 3, 3, 2), "..... / ..... / ..123 / ..456 / ....."},
  };
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.anchor ? " anchored" : ""));
    Cleared cleared;
    GRCdisplay& d = cleared.display;
    EXPECT_EQ(0, d.blit(GRCpoint(0, 0), GRCpoint(3, 2), kBlock, -1, GRCpoint(4, 3), c.code,
                        c.anchor, true, kGrcNoColour));
    EXPECT_TRUE(displayShows(d, 2, 1, c.picture));
    EXPECT_EQ(c.recorded, d.dirty().bounds());
    // Anchored cases get an "a" after the code, so the two halves of the table do not share a
    // picture name.
    EXPECT_TRUE(qntest::keptAsPng(d, "blit-" + std::to_string(c.code) + (c.anchor ? "a" : "")));
  }
}

TEST(Display, BlitReadsAPartOfAWiderSource) {
  // A 4 x 3 source, the 2 x 2 block at (1, 1): 6 7 / 10 11.
  const uint32_t source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Cleared c;
  // With a stride of 4 the block starts at index 1 x 4 + 1 = 5, which holds 6. The values 10 and
  // 11 appear as a and b.
  EXPECT_EQ(0, c.display.blit(GRCpoint(1, 1), GRCpoint(2, 2), source, 4, GRCpoint(0, 0), 0, false,
                              true, kGrcNoColour));
  EXPECT_TRUE(displayShows(c.display, 0, 0, "67. / ab. / ...", 15));
  // A stride below the block width is the block width.
  EXPECT_EQ(0, c.display.blit(GRCpoint(0, 1), GRCpoint(3, 1), kBlock, 1, GRCpoint(0, 4), 2, false,
                              true, kGrcNoColour));
  EXPECT_TRUE(displayShows(c.display, 0, 4, "654 / ... / ..."));
}

// Several cases break more than one rule at once to fix which code wins: bad arguments come before
// missing pixels, and these before an area with nothing left. Both blit functions must agree.
TEST(Display, BlitResultCodesInTheirOrder) {
  GRCdisplay unsized;
  Cleared c;
  const GRCpoint origin(0, 0);
  const GRCpoint size(3, 2);
  const struct {
    GRCdisplay* display;
    const uint32_t* source;
    GRCpoint sourcePos, sourceSize, destination;
    uint32_t code;
    int expected;
  } cases[] = {
      {&unsized, nullptr, origin, size, origin, 0, kGrcBadArgument},
      {&unsized, kBlock, origin, GRCpoint(-3, 2), origin, 0, kGrcBadArgument},
      {&unsized, kBlock, GRCpoint(0, -1), size, origin, 0, kGrcBadArgument},
      {&c.display, kBlock, origin, size, GRCpoint(-1, 0), 3, kGrcBadArgument},
      {&unsized, kBlock, origin, size, origin, 0, kGrcNoPixels},
      {&c.display, kBlock, origin, size, GRCpoint(10, 0), 0, kGrcNothingLeft},
      {&c.display, kBlock, origin, size, GRCpoint(0, 8), 9, kGrcNothingLeft},
      {&c.display, kBlock, origin, GRCpoint(0, 2), origin, 0, kGrcNothingLeft},
      {&c.display, kBlock, origin, size, GRCpoint(9, 7), 0, 0},
      {&c.display, kBlock, origin, size, GRCpoint(10, 0), 3, 0},
  };
  // Code 3 at column 10 returns 0 although it lies off the display, where code 0 reports that
  // nothing is left.
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << k.expected << " code " << k.code);
    EXPECT_EQ(k.expected, k.display->blit(k.sourcePos, k.sourceSize, k.source, -1, k.destination,
                                          k.code, false, true, kGrcNoColour));
    EXPECT_EQ(k.expected, k.display->blitFiltered(k.sourcePos, k.sourceSize, k.source, -1,
                                                  k.destination, k.code, false, nullptr, nullptr));
  }
  // Cut at the corner: one pixel, recorded cut; off the edge in code 3: nothing written,
  // the footprint recorded.
  EXPECT_EQ(1u, c.display.getPixel(GRCpoint(9, 7)));
  // The table above has already recorded areas on this display, and with one slot they would be
  // joined to the next.
  c.display.dirty().clear();
  EXPECT_EQ(0,
            c.display.blit(origin, size, kBlock, -1, GRCpoint(9, 7), 0, false, true, kGrcNoColour));
  EXPECT_EQ(R(9, 7, 1, 1), c.display.dirty().bounds());
  c.display.dirty().clear();
  EXPECT_EQ(0,
            c.display.blit(origin, size, kBlock, -1, GRCpoint(9, 7), 3, false, true, kGrcNoColour));
  // The quarter turn makes the 3 x 2 block 2 x 3. This area reaches past the 10 x 8 display, so
  // users of the dirty list cannot assume that recorded rectangles lie inside it.
  EXPECT_EQ(R(9, 7, 2, 3), c.display.dirty().bounds());
}

TEST(Display, ColourKeyLeavesTheDestination) {
  const uint32_t source[] = {5, 1, 5, 2};
  Cleared c;
  c.display.clear(9);
  // The key is compared with source pixels. The left source column is all 5 and leaves the 9s in
  // place.
  EXPECT_EQ(0, c.display.blit(GRCpoint(0, 0), GRCpoint(2, 2), source, -1, GRCpoint(1, 1), 0, false,
                              false, 5));
  EXPECT_TRUE(displayShows(c.display, 0, 0, "9999 / 9919 / 9929 / 9999"));
  // Opaque stores the key value too.
  EXPECT_EQ(0, c.display.blit(GRCpoint(0, 0), GRCpoint(2, 2), source, -1, GRCpoint(1, 1), 5, false,
                              true, 5));
  EXPECT_TRUE(displayShows(c.display, 0, 0, "9999 / 9259 / 9159 / 9999"));
}

TEST(Display, FilteredBlitWithAMask) {
  // One byte per block pixel in source order, not turned with the picture. It selects the values
  // 1, 3 and 5.
  const uint8_t mask[] = {1, 0, 1, 0, 1, 0};
  RecordingFilter filter;
  Cleared c;
  EXPECT_EQ(0, c.display.blitFiltered(GRCpoint(0, 0), GRCpoint(3, 2), kBlock, -1, GRCpoint(1, 1), 3,
                                      false, &filter, mask));
  // Quarter turn: 4 1 / 5 2 / 6 3, with only block pixels 1, 3 and 5 handled.
  EXPECT_TRUE(displayShows(c.display, 1, 1, ".b / f. / .d"));
  using Call = std::tuple<uint32_t, int32_t, int32_t>;
  std::vector<Call> calls = filter.calls;
  // Sorted because the order in which a turned block is visited is not part of the check. The
  // coordinates are those in the block before turning: 3 is at (2, 0).
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ((std::vector<Call>{{1, 0, 0}, {3, 2, 0}, {5, 1, 1}}), calls);
  // Without a filter the masked pixels are stored as they are.
  EXPECT_EQ(0, c.display.blitFiltered(GRCpoint(0, 0), GRCpoint(3, 2), kBlock, -1, GRCpoint(5, 1), 0,
                                      false, nullptr, mask));
  EXPECT_TRUE(displayShows(c.display, 5, 1, "1.3 / .5."));
}

TEST(Display, CopyFromRecordsNothing) {
  GRCdisplay source(GRCpoint(4, 2));
  for (uint32_t i = 0; i < 8; ++i) source.pixels()[i] = i + 1;
  Cleared c;
  // The arguments are the source position, the destination and the size. From (1, 0) the source
  // has 3 x 2 pixels left, and at (8, 6) the display has room for 2 x 2, so 2 3 / 6 7 arrive.
  EXPECT_EQ(0, c.display.copyFrom(source, GRCpoint(1, 0), GRCpoint(8, 6), GRCpoint(5, 5)));
  EXPECT_TRUE(displayShows(c.display, 7, 5, "... / .23 / .67"));
  EXPECT_TRUE(c.display.dirty().isEmpty());
  EXPECT_EQ(kGrcNothingLeft,
            c.display.copyFrom(source, GRCpoint(4, 0), GRCpoint(0, 0), GRCpoint(1, 1)));
  EXPECT_EQ(kGrcNothingLeft,
            c.display.copyFrom(source, GRCpoint(0, 0), GRCpoint(10, 0), GRCpoint(1, 1)));
  EXPECT_EQ(kGrcBadArgument,
            c.display.copyFrom(source, GRCpoint(0, 0), GRCpoint(-1, 0), GRCpoint(1, 1)));
  GRCdisplay unsized;
  // Here missing pixels are reported before the negative destination, the reverse of the order in
  // blit.
  EXPECT_EQ(kGrcNoPixels, c.display.copyFrom(unsized, GRCpoint(0, 0), GRCpoint(-1, 0), {}));
  EXPECT_EQ(kGrcNoPixels, unsized.copyFrom(source, GRCpoint(0, 0), GRCpoint(0, 0), {}));
  EXPECT_TRUE(c.display.dirty().isEmpty());
  EXPECT_TRUE(source.dirty().isEmpty());
  // With a mask plane only the masked pixels are copied.
  source.makeMask(2);
  // Removes the earlier pixels, so the lone 2 in the picture shows that unmasked source pixels
  // were not stored.
  c.display.clear(0);
  EXPECT_EQ(0, c.display.copyFrom(source, GRCpoint(0, 0), GRCpoint(0, 0), GRCpoint(4, 2)));
  EXPECT_TRUE(displayShows(c.display, 0, 0, ".2.. / ...."));
}

TEST(Display, CanvasDrawsItselfIntoAnotherDisplay) {
  GRCcanvas canvas(GRCpoint(3, 2));
  std::copy(std::begin(kBlock), std::end(kBlock), canvas.pixels());
  Cleared c;
  c.display.clear(9);
  c.display.dirty().clear();
  // No filter, no mask plane: every pixel (the key matches no ordinary value).
  EXPECT_EQ(0, canvas.drawTo(c.display, GRCpoint(1, 1)));
  EXPECT_TRUE(displayShows(c.display, 0, 0, "99999 / 91239 / 94569 / 99999"));
  EXPECT_EQ(R(1, 1, 3, 2), c.display.dirty().bounds());
  // Drawn as a drawable at its own position, turned and with a colour key.
  canvas.x = 5;
  canvas.y = 2;
  canvas.orientation = 5;
  canvas.colourKey = 4;
  // The half turn gives 6 5 4 / 3 2 1, and the key 4 leaves the 9 that was already at (7, 2).
  c.display.draw(canvas);
  EXPECT_TRUE(displayShows(c.display, 5, 2, "659 / 321"));
  // A mask plane makes the blit opaque (the key no longer counts).
  canvas.makeMask(0);
  canvas.orientation = 0;
  EXPECT_EQ(0, canvas.drawTo(c.display, GRCpoint(0, 5)));
  EXPECT_TRUE(displayShows(c.display, 0, 5, "123 / 456"));
  // With a filter: the filtered blit through the mask plane (no byte set: nothing).
  RecordingFilter filter;
  canvas.filter = &filter;
  EXPECT_EQ(0, canvas.drawTo(c.display, GRCpoint(0, 0)));
  EXPECT_TRUE(filter.calls.empty());
  // The mask is a snapshot of the pixels: after changing one it must be made again. Now exactly
  // one byte is set, so the filter runs once and stores 0 + 10.
  canvas.pixels()[0] = 0;
  canvas.makeMask(0);
  EXPECT_EQ(0, canvas.drawTo(c.display, GRCpoint(0, 0)));
  EXPECT_EQ(size_t(1), filter.calls.size());
  EXPECT_EQ(10u, c.display.getPixel(GRCpoint(0, 0)));
}

// A canvas is itself a display and takes drawings by reference or pointer, at the positions the
// shapes carry.
TEST(Display, ShapesDrawIntoACanvas) {
  GRCcanvas canvas(GRCpoint(4, 3));
  canvas.clear(0);
  GRCboxF box(GRCpoint(1, 1), GRCpoint(2, 1), 6);
  canvas.draw(box);
  canvas.draw(&box);
  Cleared c;
  EXPECT_EQ(0, canvas.drawTo(c.display, GRCpoint(2, 2)));
  EXPECT_TRUE(displayShows(c.display, 2, 2, ".... / .66. / ...."));
}

TEST(Display, CanvasDrawsAPartCutToItself) {
  GRCcanvas canvas(GRCpoint(3, 2));
  std::copy(std::begin(kBlock), std::end(kBlock), canvas.pixels());
  Cleared c;
  // Takes the part's corner and size, then the destination. From (1, 1) the 3 x 2 canvas has only
  // 2 x 1 pixels left, so the size 5 x 5 is cut to 5 6.
  EXPECT_EQ(0, canvas.drawPart(c.display, GRCpoint(1, 1), GRCpoint(5, 5), GRCpoint(2, 2)));
  EXPECT_TRUE(displayShows(c.display, 1, 1, "... / .56 / ..."));
  EXPECT_EQ(R(2, 2, 2, 1), c.display.dirty().bounds());
  c.display.dirty().clear();
  // A part starting beyond the canvas's right edge counts as success and draws nothing, whereas
  // blit reports an area with nothing left by a code.
  EXPECT_EQ(0, canvas.drawPart(c.display, GRCpoint(3, 0), GRCpoint(5, 5), GRCpoint(2, 2)));
  EXPECT_TRUE(c.display.dirty().isEmpty());
  GRCcanvas unsized(GRCpoint(0, 3));
  EXPECT_FALSE(unsized.hasPixels());
  // The canvas without pixels is the source here, and this is the code blit gives for a null
  // source, not kGrcNoPixels.
  EXPECT_EQ(kGrcBadArgument, unsized.drawTo(c.display, GRCpoint(0, 0)));
}

TEST(Display, SubFilterHandsCoordinatesRelativeToItsBase) {
  Cleared c(10, 8);
  RecordingFilter inner;
  GRCfilterSub sub;
  // The base is the address of pixel (3, 2), and the stride counts pixels, not bytes. The filter
  // works out its coordinates from the distance to this address.
  sub.base = reinterpret_cast<uintptr_t>(&c.display.pixels()[2 * 10 + 3]);
  sub.stride = 10;
  sub.inner = &inner;
  GRCboxF box(GRCpoint(4, 3), GRCpoint(2, 1), 1);
  box.fillFilter = &sub;
  c.display.draw(box);
  using Call = std::tuple<uint32_t, int32_t, int32_t>;
  // Pixel (4, 3) lies 34 - 23 = 11 pixels after the base; in rows of 10 that is one row and one
  // column, so (1, 1).
  EXPECT_EQ((std::vector<Call>{{1, 1, 1}, {1, 2, 1}}), inner.calls);
  // The block form: coordinates from the addresses too.
  inner.calls.clear();
  const uint32_t source[] = {7, 8};
  // The block starts 30 pixels after the base, which gives (0, 3) and then (1, 3).
  sub.applyBlock(source, 2, &c.display.pixels()[5 * 10 + 3], 10, GRCpoint(2, 1));
  EXPECT_EQ((std::vector<Call>{{7, 0, 3}, {8, 1, 3}}), inner.calls);
  // Without an inner filter it stores the colour; without a base the block does nothing.
  sub.inner = nullptr;
  sub.filterPixel(6, &c.display.pixels()[0], 5, 5);
  EXPECT_EQ(6u, c.display.getPixel(GRCpoint(0, 0)));
  sub.base = 0;
  // Were the block applied without a base, the pixel would change from 6 to 7.
  sub.applyBlock(source, 2, &c.display.pixels()[0], 10, GRCpoint(2, 1));
  EXPECT_EQ(6u, c.display.getPixel(GRCpoint(0, 0)));
}

TEST(Display, PlainFilterBlockVisitsRowByRow) {
  RecordingFilter filter;
  uint32_t destination[6] = {};
  // Both strides are 3 for a block 2 wide, so the third value of each row is skipped and the
  // second row starts at 4. Its second pixel lands at index 4 as 5 + 10.
  filter.applyBlock(kBlock, 3, destination, 3, GRCpoint(2, 2));
  using Call = std::tuple<uint32_t, int32_t, int32_t>;
  EXPECT_EQ((std::vector<Call>{{1, 0, 0}, {2, 1, 0}, {4, 0, 1}, {5, 1, 1}}), filter.calls);
  EXPECT_EQ(11u, destination[0]);
  EXPECT_EQ(15u, destination[4]);
}

TEST(Display, OutlineDirtyBoxesEverySlotAndTheBounds) {
  Cleared c(20, 10);
  GRCdisplay& d = c.display;
  d.fillRect(GRCpoint(2, 2), 3, 3, 1);
  d.fillRect(GRCpoint(10, 5), 2, 2, 1);
  // The first colour outlines the slots and the second the overall bounds; kGrcNoColour leaves out
  // that outline.
  d.outlineDirty(kGrcNoColour, 7);
  // One slot: its bounding box (2, 2, 10, 5) outlined.
  EXPECT_TRUE(displayShows(d, 2, 2,
                           "7777777777 / 711......7 / 711......7 / 7.......17 / "
                           "7777777777"));
  d.outlineDirty(8, kGrcNoColour);
  EXPECT_EQ(8u, d.getPixel(GRCpoint(2, 2)));
  // Drawing the outlines must not itself grow the dirty area, or looking at it would change it.
  EXPECT_EQ(R(2, 2, 10, 5), d.dirty().bounds());
}

}  // namespace
