// The scroll indicator: track and frame always, the thumb once a list has reported its
// position, and never a thumb on a track too short for one.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcScollIndic2.h"

namespace {

// The rows of column x (inside the frame) painted in the thumb colour.
std::string thumbRows(const GRCdisplay& display, int32_t x, int32_t height) {
  std::string rows;
  for (int32_t y = 0; y < height; ++y) rows += display.getPixel({x, y}) == 15 ? '#' : '.';
  return rows;
}

TEST(ScrollIndicator, UnsetDrawsTrackAndFrameOnly) {
  WICcScollIndic2 indicator(15, 10, 0);
  indicator.setSize({6, 64});
  GRCdisplay display({6, 64});
  display.clear(4);
  indicator.draw(display, {0, 0});
  EXPECT_EQ(std::string(64, '.'), thumbRows(display, 3, 64));
  EXPECT_EQ(10u, display.getPixel({0, 32}));  // frame
  EXPECT_EQ(0u, display.getPixel({3, 32}));   // track
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcScollIndic2-unset"));
}

TEST(ScrollIndicator, TheThumbOfTheLastOfTenLines) {
  WICcScollIndic2 indicator(15, 10, 0);
  indicator.setSize({6, 64});
  ASSERT_TRUE(indicator.set(9, 4, 10));
  GRCdisplay display({6, 64});
  display.clear(4);
  indicator.draw(display, {0, 0});
  // Track 60: length 24, offset 36, so rows 38 to 61 and two rows below it.
  EXPECT_EQ(std::string(38, '.') + std::string(24, '#') + "..", thumbRows(display, 3, 64));
  EXPECT_EQ(15u, display.getPixel({2, 50}));
  EXPECT_EQ(15u, display.getPixel({3, 50}));
  EXPECT_EQ(10u, display.getPixel({0, 50}));
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcScollIndic2-last-of-ten"));
}

TEST(ScrollIndicator, ThumbPositionsAndShortTracks) {
  const struct {
    int32_t height;
    int32_t position;
    int32_t firstRow;  // -1: no thumb
    int32_t rows;
  } cases[] = {
      {64, 0, 2, 24}, {64, 3, 14, 24}, {4, 0, -1, 0},
      {3, 2, -1, 0},  {5, 0, 2, 1},  // a track of 1: as long as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " position " << c.position);
    WICcScollIndic2 indicator;
    indicator.setSize({6, c.height});
    indicator.set(c.position, 4, 10);
    GRCdisplay display({6, c.height});
    display.clear(4);
    indicator.draw(display, {0, 0});
    std::string expected(static_cast<size_t>(c.height), '.');
    if (c.firstRow >= 0) expected.replace(static_cast<size_t>(c.firstRow), c.rows, c.rows, '#');
    EXPECT_EQ(expected, thumbRows(display, 3, c.height));
  }
}

}  // namespace
