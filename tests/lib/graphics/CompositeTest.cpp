// The drawables that move pixels or draw others: copies within a display, saved areas,
// repeats, containers and animations.
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "graphics/GRCanimatedBase.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCcontainer.h"
#include "graphics/GRCcopy.h"
#include "graphics/GRCpicswap.h"
#include "graphics/GRCpixel.h"
#include "graphics/GRCrepeat.h"

namespace {

using grctest::Cleared;
using grctest::R;
using grctest::showsPicture;

// A display whose pixel (c, r) holds 10r + c.
struct Numbered {
  // Writes straight into the pixel buffer, row after row, so no drawing call is involved. Up to
  // ten columns every value is unique and tells where a moved pixel came from: 23 is column 3 of
  // row 2.
  explicit Numbered(int32_t w = 10, int32_t h = 4) : display(GRCpoint(w, h)) {
    for (int32_t r = 0; r < h; ++r) {
      for (int32_t c = 0; c < w; ++c) display.pixels()[r * w + c] = uint32_t(10 * r + c);
    }
  }
  std::vector<uint32_t> row(int32_t r) const {
    return {display.pixels() + r * display.width(), display.pixels() + (r + 1) * display.width()};
  }
  GRCdisplay display;
};

// Source columns 1 to 4 overlap destination columns 2 to 5. Copying left to right in place would
// read column 2 after it was overwritten and spread 11 over the row; the expected 11 12 13 14
// needs the source values from before the copy.
TEST(Composite, CopyWithinARowDoesNotSmear) {
  Numbered n;
  GRCcopy copy(GRCpoint(1, 1), GRCpoint(4, 2), GRCpoint(2, 1), kGrcNoColour);
  n.display.draw(copy);
  EXPECT_EQ((std::vector<uint32_t>{10, 11, 11, 12, 13, 14, 16, 17, 18, 19}), n.row(1));
  EXPECT_EQ((std::vector<uint32_t>{20, 21, 21, 22, 23, 24, 26, 27, 28, 29}), n.row(2));
  EXPECT_EQ(R(2, 1, 4, 2), n.display.dirty().bounds());
  // The other way round, left to right.
  Numbered m;
  GRCcopy back(GRCpoint(2, 1), GRCpoint(4, 1), GRCpoint(1, 1), kGrcNoColour);
  m.display.draw(back);
  EXPECT_EQ((std::vector<uint32_t>{10, 12, 13, 14, 15, 15, 16, 17, 18, 19}), m.row(1));
}

TEST(Composite, CopyOntoItselfDoesNothing) {
  Numbered n;
  n.display.dirty().clear();
  GRCcopy copy(GRCpoint(1, 1), GRCpoint(4, 2), GRCpoint(1, 1), kGrcNoColour);
  n.display.draw(copy);
  EXPECT_EQ((std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), n.row(1));
  EXPECT_TRUE(n.display.dirty().isEmpty());
}

// A negative width counts leftwards from the given corner, which is itself included: width -3 from
// column 4 means columns 2 to 4, and at the destination columns 3 to 5. The height is positive and
// runs down. Row 3 must receive the old row 2 (22 23 24), not the values just copied into it.
TEST(Composite, CopyWithANegativeSizeEndsAtItsCorner) {
  Numbered n;
  n.display.dirty().clear();
  GRCcopy copy(GRCpoint(4, 1), GRCpoint(-3, 2), GRCpoint(5, 2), kGrcNoColour);
  n.display.draw(copy);
  EXPECT_EQ((std::vector<uint32_t>{20, 21, 22, 12, 13, 14, 26, 27, 28, 29}), n.row(2));
  EXPECT_EQ((std::vector<uint32_t>{30, 31, 32, 22, 23, 24, 36, 37, 38, 39}), n.row(3));
  EXPECT_EQ(R(3, 2, 3, 2), n.display.dirty().bounds());
}

TEST(Composite, CopyLeavesTheTransparentValue) {
  Numbered n;
  // The last argument is compared with the source pixel, not the destination: source 0 1 2 with
  // key 1 leaves 31 in the middle.
  GRCcopy copy(GRCpoint(0, 0), GRCpoint(3, 1), GRCpoint(0, 3), 1);
  n.display.draw(copy);
  EXPECT_EQ((std::vector<uint32_t>{0, 31, 2, 33, 34, 35, 36, 37, 38, 39}), n.row(3));
}

// A 3 x 2 saved area 1, keep, 3 / 4, 5, keep.
GRCpicswap savedArea() {
  // The source is only needed until capture() returns; the picswap holds its own pixels
  // afterwards, which is why it can outlive this local display.
  GRCdisplay source(GRCpoint(3, 2));
  const uint32_t values[] = {1, kGrcKeepPixel, 3, 4, 5, kGrcKeepPixel};
  std::copy(std::begin(values), std::end(values), source.pixels());
  GRCpicswap swap(GRCpoint(0, 0), GRCpoint(3, 2));
  swap.capture(source);
  return swap;
}

TEST(Composite, PicswapPutsBackAllButTheKeepValue) {
  GRCpicswap swap = savedArea();
  EXPECT_TRUE(swap.captured());
  Cleared c(8, 4);
  c.display.clear(9);
  c.display.dirty().clear();
  // The keep values let the background through: the first saved row 1, keep, 3 shows as 1 9 3. The
  // recorded area is still the full 3 x 2.
  c.display.drawAt(swap, GRCpoint(2, 1));
  EXPECT_TRUE(showsPicture(c.display, "picswap", "99999 / 99193 / 99459 / 99999", 0, 0));
  EXPECT_EQ(R(2, 1, 3, 2), c.display.dirty().bounds());
  // Cut at the right edge of a 6-pixel-wide display.
  Cleared narrow(6, 4);
  narrow.display.drawAt(swap, GRCpoint(4, 1));
  EXPECT_TRUE(showsPicture(narrow.display, "picswap-cut", "...... / ....1. / ....45 / ......"));
  EXPECT_EQ(R(4, 1, 2, 2), narrow.display.dirty().bounds());
  // Nothing at a negative origin.
  narrow.display.dirty().clear();
  narrow.display.drawAt(swap, GRCpoint(-1, 1));
  EXPECT_TRUE(narrow.display.dirty().isEmpty());
}

TEST(Composite, PicswapSavesAndRestores) {
  Numbered n;
  GRCpicswap swap(GRCpoint(2, 1), GRCpoint(3, 2));
  swap.capture(n.display);
  // Wipes the whole display, so the values seen afterwards can only come from the saved area.
  GRCboxF box(GRCpoint(0, 0), GRCpoint(10, 4), 0);
  n.display.draw(box);
  n.display.draw(swap);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 12, 13, 14, 0, 0, 0, 0, 0}), n.row(1));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 22, 23, 24, 0, 0, 0, 0, 0}), n.row(2));
  // A smaller area keeps the larger buffer.
  EXPECT_EQ(6, swap.capacity());
  // Capturing with a rectangle also moves the picswap to that rectangle's corner. The 2 pixels fit
  // into the buffer of 6, while the 4 x 2 area after it needs 8 and makes the buffer grow.
  swap.capture(n.display, R(0, 0, 2, 1));
  EXPECT_EQ(6, swap.capacity());
  EXPECT_EQ(GRCpoint(0, 0), swap.position());
  swap.capture(n.display, R(0, 0, 4, 2));
  EXPECT_EQ(8, swap.capacity());
  // A new size makes the saved pixels invalid but keeps the buffer for the next capture; only
  // release() gives it up. Drawing after that neither fails nor records anything.
  swap.setSize(GRCpoint(2, 2));
  EXPECT_FALSE(swap.captured());
  EXPECT_EQ(8, swap.capacity());
  swap.release();
  EXPECT_EQ(0, swap.capacity());
  EXPECT_EQ(nullptr, swap.buffer());
  n.display.dirty().clear();
  n.display.draw(swap);
  EXPECT_TRUE(n.display.dirty().isEmpty());
}

TEST(Composite, PicswapOfAnAreaOffTheDisplayRestoresOnlyItsInside) {
  Numbered n(4, 3);
  // Column -1 lies left of the 4 x 3 display and row 3 below it. Those places are saved as the
  // keep value, so the layout stays 3 wide and index 5 is still row 1, column 2.
  GRCpicswap swap(GRCpoint(-1, 1), GRCpoint(3, 3));
  swap.capture(n.display);
  // Saved: keep 10 11 / keep 20 21 / keep keep keep.
  const uint32_t* saved = swap.buffer();
  EXPECT_EQ(kGrcKeepPixel, saved[0]);
  EXPECT_EQ(10u, saved[1]);
  EXPECT_EQ(21u, saved[5]);
  EXPECT_EQ(kGrcKeepPixel, saved[6]);
  Cleared c(4, 3);
  c.display.drawAt(swap, GRCpoint(0, 0));
  EXPECT_EQ(10u, c.display.getPixel(GRCpoint(1, 0)));
  EXPECT_EQ(11u, c.display.getPixel(GRCpoint(2, 0)));
  EXPECT_EQ(20u, c.display.getPixel(GRCpoint(1, 1)));
  EXPECT_EQ(0u, c.display.getPixel(GRCpoint(0, 0)));
  EXPECT_EQ(0u, c.display.getPixel(GRCpoint(0, 2)));
}

// Counts how often the display runs its hook, which tells whether nested items are drawn through
// the display or directly.
class CountingDisplay : public GRCdisplay {
 public:
  using GRCdisplay::GRCdisplay;
  void afterDraw() override { ++hooks; }
  int hooks = 0;
};

TEST(Composite, RepeatDrawsItsItemEachRoundAtTheSamePlace) {
  CountingDisplay display(GRCpoint(8, 8));
  GRCpixel pixel(GRCpoint(1, 2), 3);
  GRCrepeat repeat(&pixel, GRCpoint(5, 5), 3);
  // The point given to drawAt replaces the repeat's own (5, 5), and the pixel's position is added
  // to it: (2, 2) + (1, 2) = (3, 4).
  display.drawAt(repeat, GRCpoint(2, 2));
  EXPECT_EQ(3u, display.getPixel(GRCpoint(3, 4)));
  // Three rounds run the hook once each, and the outer drawAt adds the fourth call.
  EXPECT_EQ(4, display.hooks);
  EXPECT_EQ(R(3, 4, 1, 1), display.dirty().bounds());
}

TEST(Composite, ContainerDrawsItsItemsRelativeToOneOrigin) {
  GRCcontainer container(true, 10);
  container.add(nullptr);
  EXPECT_EQ(0, container.count());
  // The eleventh item exceeds the capacity of 10 and raises it to 20. The positions fill one row
  // of eight and then three pixels of the next.
  for (int32_t i = 0; i < 11; ++i) container.add(new GRCpixel(GRCpoint(i % 8, i / 8), 1));
  EXPECT_EQ(11, container.count());
  EXPECT_EQ(20, container.capacity());
  CountingDisplay display(GRCpoint(10, 4));
  display.clear(0);
  display.drawAt(container, GRCpoint(1, 1));
  EXPECT_TRUE(
      showsPicture(display, "container", ".......... / .########. / .###...... / .........."));
  // Unlike the repeat, the container runs the hook once for all its items.
  EXPECT_EQ(1, display.hooks);
  GRCcontainer borrowed(false, 0);
  GRCpixel pixel(GRCpoint(0, 0), 1);
  borrowed.add(&pixel);
  EXPECT_EQ(0, borrowed.count());
}

// Records which frames are drawn and gives each its own duration, 100, 110 and 120, so a returned
// time reveals the frame it was computed for.
class Frames : public GRCanimatedBase {
 public:
  void drawFrame(int32_t frame, GRCdisplay&, const GRCpoint&) override { drawn.push_back(frame); }
  uint64_t frameDuration(int32_t frame) override { return 100 + uint64_t(frame) * 10; }
  std::vector<int32_t> drawn;
};

TEST(Composite, AnimationStepsThroughItsFrames) {
  Frames frames;
  // Without frames there is nothing to wait for, and both calls return 0.
  EXPECT_EQ(0u, frames.start(1000, false));
  EXPECT_EQ(0u, frames.advance(1000));
  frames.setFrameCount(3);
  // The result is the time at which the current frame ends: 1000 + 100 for frame 0, then 2000 +
  // 110 for frame 1.
  EXPECT_EQ(1100u, frames.start(1000, false));
  EXPECT_EQ(2110u, frames.advance(2000));
  EXPECT_EQ(3120u, frames.advance(3000));
  // Without looping, stepping past the last frame returns 0 and stays on frame 2.
  EXPECT_EQ(0u, frames.advance(4000));
  EXPECT_EQ(2, frames.currentFrame());
  EXPECT_EQ(5100u, frames.start(5000, true));
  // Each call steps one frame whatever the time, even before the current frame is due. From frame
  // 0 these two reach frame 2, and the next one wraps to frame 0, due at 6000 + 100.
  frames.advance(5000);
  frames.advance(5000);
  EXPECT_EQ(6100u, frames.advance(6000));
  EXPECT_EQ(0, frames.currentFrame());
  GRCdisplay display(GRCpoint(2, 2));
  // Drawing shows the current frame and does not step.
  display.drawAt(frames, GRCpoint(0, 0));
  EXPECT_EQ(std::vector<int32_t>{0}, frames.drawn);
}

}  // namespace
