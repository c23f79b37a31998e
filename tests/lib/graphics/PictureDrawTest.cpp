// The picture blits, the picture drawables and the views onto a display.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfilter.h"
#include "graphics/GRCpicView.h"
#include "graphics/GRCqkPicture.h"
#include "graphics/GRCqkPicture2.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"

namespace {

constexpr uint32_t kBackground = 0xABCDEF;

struct Panel {
  Panel() {
    display.clear(kBackground);
    // Empties the dirty list after the background is painted, so that bounds() later reports only
    // what a test drew.
    display.dirty().clear();
  }
  GRCdisplay display{GRCpoint(kGrcPanelWidth, kGrcPanelHeight)};
  uint32_t at(int x, int y) const { return display.pixels()[y * kGrcPanelWidth + x]; }
  // Counts words that differ from the background, so a pixel drawn in exactly that colour would
  // not be noticed.
  int changed() const {
    int n = 0;
    for (int i = 0; i < kGrcPanelWidth * kGrcPanelHeight; ++i)
      n += display.pixels()[i] != kBackground;
    return n;
  }
};

// Pixel (x, y) of a test picture: distinct, never the background, 0 on the diagonal.
uint32_t pictureValue(int x, int y) { return x == y ? 0 : static_cast<uint32_t>(1000 * y + x + 1); }

void makePicture(QNTpicture& picture, int w, int h) {
  picture.create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) picture.setPixel(x, y, pictureValue(x, y));
  }
}

TEST(PictureBlit, ResultsAndCutting) {
  const uint32_t block[6] = {1, 2, 3, 4, 5, 6};
  GRCdisplay unsized;
  struct Case {
    const char* what;
    const uint32_t* pixels;
    GRCpoint sourcePos, size, target;
    int result;
  };
  // A negative size, source or target is refused outright instead of being cut. A target at 256 or
  // 64 is one past the last column or row, which is a valid argument that leaves nothing to draw
  // and so has its own code.
  const Case cases[] = {
      {"fits", block, {0, 0}, {3, 2}, {10, 10}, 0},
      {"no pixels", nullptr, {0, 0}, {3, 2}, {10, 10}, kGrcBadArgument},
      {"negative size", block, {0, 0}, {-1, 2}, {10, 10}, kGrcBadArgument},
      {"negative source", block, {-1, 0}, {3, 2}, {10, 10}, kGrcBadArgument},
      {"target x = -1", block, {0, 0}, {3, 2}, {-1, 10}, kGrcBadArgument},
      {"past the right edge", block, {0, 0}, {3, 2}, {256, 10}, kGrcNothingLeft},
      {"past the bottom", block, {0, 0}, {3, 2}, {0, 64}, kGrcNothingLeft},
  };
  for (const Case& c : cases) {
    Panel key;
    EXPECT_EQ(key.display.blitKey(c.sourcePos, c.size, c.pixels, 3, c.target, kGrcKeepPixel),
              c.result)
        << c.what;
    if (c.result != 0) {
      // A refused blit must leave the display untouched, not half drawn.
      EXPECT_EQ(key.changed(), 0) << c.what;
    }
    Panel filtered;
    EXPECT_EQ(filtered.display.blitFilter(c.sourcePos, c.size, c.pixels, 3, c.target, nullptr),
              c.result)
        << c.what;
  }
  EXPECT_EQ(unsized.blitKey({0, 0}, {3, 2}, block, 3, {0, 0}, 0), kGrcNoPixels);
  EXPECT_EQ(unsized.blitFilter({0, 0}, {3, 2}, block, 3, {0, 0}, nullptr), kGrcNoPixels);

  // Cut at the right edge: two columns land, and the dirty list has the cut rectangle.
  Panel cut;
  ASSERT_EQ(cut.display.blitKey({0, 0}, {3, 2}, block, 0 /* below the width: 3 */, {254, 62},
                                kGrcKeepPixel),
            0);
  EXPECT_EQ(cut.at(254, 62), 1u);
  // The block's word 1 * 3 + 1 = 4 holds 5, which shows that a stride of 0 was taken as the width,
  // 3.
  EXPECT_EQ(cut.at(255, 63), 5u);
  EXPECT_EQ(cut.changed(), 4);
  EXPECT_EQ(cut.display.dirty().bounds(), GRCrect(254, 62, 2, 2));
}

TEST(PictureBlit, FilterGetsBlockCoordinates) {
  const uint32_t block[6] = {1, 2, 3, 4, 5, 6};
  grctest::RecordingFilter filter;
  Panel p;
  // The source starts at column 1 of rows that are 3 words long, so the block is 2, 3 and 5, 6.
  // The filter's coordinates count from the block's own corner, not from the source or the
  // display.
  ASSERT_EQ(p.display.blitFilter({1, 0}, {2, 2}, block, 3, {40, 20}, &filter), 0);
  using Call = std::tuple<uint32_t, int32_t, int32_t>;
  EXPECT_EQ(filter.calls, (std::vector<Call>{{2, 0, 0}, {3, 1, 0}, {5, 0, 1}, {6, 1, 1}}));
  // The recording filter returns the value plus 10, and the last pixel was 6.
  EXPECT_EQ(p.at(41, 21), 16u);
}

TEST(PictureDrawable, CentredAndAligned) {
  QNTpicture picture;
  makePicture(picture, 100, 40);
  struct Case {
    uint8_t alignX, alignY;
    GRCpoint first;
  };
  // From (128, 32) a 100 x 40 picture goes back by half its size to (78, 12), or by all of it to
  // (28, -8). The 0 in the last row stands for that negative y and only marks the case for the
  // loop.
  const Case cases[] = {{GRCqkPicture2::kCentre, GRCqkPicture2::kCentre, {78, 12}},
                        {GRCqkPicture2::kStart, GRCqkPicture2::kStart, {128, 32}},
                        {GRCqkPicture2::kEnd, GRCqkPicture2::kEnd, {28, 0}}};
  for (const Case& c : cases) {
    Panel p;
    GRCqkPicture2 drawable(GRCpoint(128, 32), &picture);
    drawable.setAlign(c.alignX, c.alignY);
    p.display.draw(drawable);
    if (c.first.y == 0) {
      // Ending at (128, 32) from a 100 x 40 picture: the rows above 0 are not drawn at all.
      EXPECT_EQ(p.changed(), 0);
      continue;
    }
    // One pixel of the first row, with background to the left of the picture and above it, fixes
    // the corner in both directions.
    EXPECT_EQ(p.at(c.first.x + 1, c.first.y), pictureValue(1, 0));
    EXPECT_EQ(p.at(c.first.x - 1, c.first.y), kBackground);
    EXPECT_EQ(p.at(c.first.x + 1, c.first.y - 1), kBackground);
  }
  GRCqkPicture2 drawable(GRCpoint(128, 32), &picture);
  EXPECT_EQ(drawable.size(), GRCpoint(100, 40));
  EXPECT_EQ(drawable.bounds(), GRCrect(128, 32, 100, 40));
  EXPECT_EQ(GRCqkPicture2().size(), GRCpoint(0, 0));
}

TEST(PictureDrawable, EdgesKeysAndSourceRectangles) {
  QNTpicture picture;
  makePicture(picture, 300, 10);
  struct Case {
    const char* what;
    GRCpoint position;
    GRCrect source;
    uint32_t key;
    int32_t suppress;
    int changed;
  };
  // The picture is 300 wide, so 256 x 10 pixels land. A start at x = -1 is not cut to 255 columns
  // but draws nothing. Key 0 leaves out the ten zeros of the diagonal. An entirely empty source
  // means the whole picture, while a width of 0 with a height draws nothing. A source that reaches
  // past the picture, as 297 + 4 = 301 does, is refused whole.
  const Case cases[] = {
      {"cut at the right edge", {0, 0}, {}, kGrcKeepPixel, 0, 256 * 10},
      {"x = -1", {-1, 0}, {}, kGrcKeepPixel, 0, 0},
      {"key 0 keeps the diagonal", {0, 0}, {}, 0, 0, 256 * 10 - 10},
      {"source rectangle", {5, 5}, {2, 3, 4, 2}, kGrcKeepPixel, 0, 8},
      {"one beyond the picture", {5, 5}, {297, 0, 4, 2}, kGrcKeepPixel, 0, 0},
      {"one beyond the bottom", {5, 5}, {0, 9, 4, 2}, kGrcKeepPixel, 0, 0},
      {"width 0 with a height", {5, 5}, {0, 0, 0, 2}, kGrcKeepPixel, 0, 0},
      {"negative height", {5, 5}, {0, 0, 3, -2}, kGrcKeepPixel, 0, 0},
      {"suppressed", {0, 0}, {}, kGrcKeepPixel, 1, 0},
  };
  for (const Case& c : cases) {
    Panel p;
    GRCqkPicture2 drawable(c.position, &picture);
    drawable.setSource(c.source);
    drawable.setKey(c.key);
    drawable.setSuppress(0, c.suppress);
    p.display.draw(drawable);
    EXPECT_EQ(p.changed(), c.changed) << c.what;
  }
  Panel p;
  GRCqkPicture2 part(GRCpoint(5, 5), &picture);
  part.setSource(GRCrect(2, 3, 4, 2));
  p.display.draw(part);
  EXPECT_EQ(p.at(5, 5), pictureValue(2, 3));
  // (8, 6) is 3 columns and 1 row into the part, so it shows picture pixel (2 + 3, 3 + 1).
  EXPECT_EQ(p.at(8, 6), pictureValue(5, 4));
  EXPECT_EQ(p.display.dirty().bounds(), GRCrect(5, 5, 4, 2));
  Panel none;
  GRCqkPicture2 empty;
  none.display.draw(empty);
  EXPECT_EQ(none.changed(), 0);
}

TEST(PictureDrawable, OwnedPictureLoadsCopiesAndFilters) {
  qntest::UnitRoot root;
  // A 2 x 2 24-bit bitmap: blue, green / red, white (bottom row first in the file).
  std::string bmp = "BM";
  // Appends the low byte first, the byte order of the numbers in a BMP file.
  const auto le32 = [&bmp](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
  };
  // 70 bytes are the 14-byte file header, the 40-byte info header and two rows of 8; the pixels
  // therefore start at 54.
  le32(70), le32(0), le32(54), le32(40), le32(2), le32(2);
  // One plane and 24 bits per pixel. The length is given because the text holds zero bytes, at
  // which a plain C string would end.
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) le32(0);
  // Two pixels take 6 bytes, and BMP rows are padded to a multiple of four, hence 8. Bytes come as
  // blue, green, red, so 00 00 FF is red, which the display holds as 0xFF0000.
  bmp += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
  bmp += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
  root.writeFile("/tmp/four.bmp", bmp);

  GRCqkPicture loaded(GRCpoint(10, 20), "/tmp/four.bmp");
  ASSERT_EQ(loaded.loadResult(), 0);
  ASSERT_EQ(loaded.width(), 2);
  GRCqkPicture copy(loaded);
  // The copy has pixels of its own, so it does not depend on how long the first picture lives.
  EXPECT_NE(copy.pixels(), loaded.pixels());
  EXPECT_EQ(copy.position(), GRCpoint(10, 20));
  Panel p;
  p.display.draw(copy);
  EXPECT_EQ(p.at(10, 20), 0x0000FFu);
  EXPECT_EQ(p.at(11, 20), 0x00FF00u);
  EXPECT_EQ(p.at(10, 21), 0xFF0000u);
  EXPECT_EQ(p.at(11, 21), 0xFFFFFFu);

  copy.setKey(0xFF0000);
  Panel keyed;
  keyed.display.draw(copy);
  EXPECT_EQ(keyed.at(10, 21), kBackground);
  grctest::RecordingFilter filter;
  copy.setFilter(&filter);
  Panel filtered;
  filtered.display.draw(copy);
  // The key is still set to red, yet the filter is called for all four pixels: keyed pixels are
  // not held back from it.
  EXPECT_EQ(filter.calls.size(), 4u);
  // The sum is 0x1000009, so the display keeps the whole 32-bit word and does not cut it to 24
  // bits.
  EXPECT_EQ(filtered.at(11, 21), 0xFFFFFFu + 10);

  GRCqkPicture missing(GRCpoint(0, 0), "/tmp/none.bmp");
  EXPECT_NE(missing.loadResult(), 0);
  GRCqkPicture unnamed(GRCpoint(0, 0), "");
  EXPECT_EQ(unnamed.loadResult(), 0);
  EXPECT_TRUE(unnamed.isEmpty());
}

TEST(PictureViews, OntoTheDisplayAndItsRectangles) {
  Panel p;
  struct Case {
    GRCrect rect;
    int x, y, w, h;  // the view's first pixel and size; w 0 for an empty view
  };
  // A negative corner is moved to 0 with the size kept, so 20 stays 20 and does not become 15. At
  // the far edges the size is cut: 256 - 250 = 6 and 64 - 60 = 4.
  const Case cases[] = {
      {{-5, -5, 20, 20}, 0, 0, 20, 20}, {{250, 60, 20, 20}, 250, 60, 6, 4},
      {{10, 10, -1, 5}, 0, 0, 0, 0},    {{256, 0, 5, 5}, 0, 0, 0, 0},
      {{0, 64, 5, 5}, 0, 0, 0, 0},      {{3, 4, 0, 5}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    QNTpicture view;
    grcViewDisplayRect(view, p.display, c.rect);
    EXPECT_EQ(view.width(), c.w);
    EXPECT_EQ(view.height(), c.h);
    if (c.w != 0) {
      // The view points into the display's own memory and copies nothing. Its stride stays 256
      // however narrow it is, because its next row lies one full display row further on.
      EXPECT_EQ(view.pixels(), p.display.pixels() + c.y * 256 + c.x);
      EXPECT_EQ(view.stride(), 256);
    }
  }
  QNTpicVbase whole;
  grcClearAndViewDisplay(whole, p.display);
  EXPECT_EQ(whole.width(), 256);
  EXPECT_EQ(whole.stride(), 256);
  // Written through the view and read from the display.
  whole.setPixel(3, 2, 7);
  EXPECT_EQ(p.at(3, 2), 7u);

  QNTpicVbase rect;
  EXPECT_TRUE(p.display.viewRect(rect, {250, 60}, {6, 4}));
  EXPECT_EQ(rect.pixels(), p.display.pixels() + 60 * 256 + 250);
  // viewRect cuts nothing: 250 + 7 = 257 passes the edge, so it refuses, where grcViewDisplayRect
  // would give a narrower view.
  EXPECT_FALSE(p.display.viewRect(rect, {250, 60}, {7, 4}));
  EXPECT_FALSE(p.display.viewRect(rect, {-1, 0}, {7, 4}));
}

}  // namespace
