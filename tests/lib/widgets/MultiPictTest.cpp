// The picture list: a sheet of three looks per line read from a BMP file under the unit
// root, the cell for the selected line and the list's state, and the files it refuses.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "SheetPictures.h"
#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "support/UnitRoot.h"
#include "widgets/WICcMultiPict.h"
#include "widgets/WICkeyxlt.h"

namespace {

using qntest::cellColour;

class MultiPict : public ::testing::Test {
 protected:
  void write(const char* unitPath, const qntest::SheetSpec& spec) {
    const qntest::Bytes bmp = qntest::sheetBmp(spec);
    root.writeFile(unitPath, std::string(bmp.begin(), bmp.end()));
  }
  // The colour at the top-left of what the list draws; kept in the gallery as look.
  uint32_t drawn(const char* look = nullptr) {
    GRCdisplay display({12, 8});
    display.clear(0);
    list.draw(display, {1, 1});
    if (look != nullptr) {
      EXPECT_TRUE(widgettest::saveGallery(display, std::string("WICcMultiPict-") + look));
    }
    return display.getPixel({1, 1});
  }

  qntest::UnitRoot root;
  WICcMultiPict list;
};

// Three looks of 10 x 6 pixels for each of five lines.
const qntest::SheetSpec kFiveLines{31, 31, {11, 21}, {7, 13, 19, 25}};

TEST_F(MultiPict, EachLineShowsTheLookOfTheListsState) {
  write("/flash/dovuvez/lines.bmp", kFiveLines);
  ASSERT_EQ(0, list.loadPictures("/flash/dovuvez/lines.bmp"));
  EXPECT_EQ(5, list.count());
  list.keyTranslator = &WICxltList;
  list.setSelection(2);
  EXPECT_EQ(cellColour(1, 13), drawn("idle"));  // column 0
  list.setFocus(true);
  EXPECT_EQ(cellColour(11, 13), drawn("focused"));  // column 1
  WICkeyMsg press(14);
  list.onKey(press, false);
  ASSERT_TRUE(list.isEditing());
  EXPECT_EQ(cellColour(21, 13), drawn("editing"));  // cell (2, 2)
}

TEST_F(MultiPict, OnlySheetsOfThreeColumnsLoad) {
  write("/tmp/four.bmp", {41, 11, {11, 21, 31}, {}});
  EXPECT_EQ(-1, list.loadPictures("/tmp/four.bmp"));
  EXPECT_EQ(0, list.count());
  EXPECT_EQ(0u, drawn());

  write("/tmp/lines.bmp", kFiveLines);
  ASSERT_EQ(0, list.loadPictures("/tmp/lines.bmp"));
  write("/tmp/two.bmp", {21, 11, {11}, {}});
  EXPECT_EQ(-1, list.loadPictures("/tmp/two.bmp"));
  EXPECT_EQ(0, list.count());
}

TEST_F(MultiPict, FilesThatDoNotLoad) {
  EXPECT_EQ(QNNpicError::kFileNotFound, list.loadPictures("/tmp/none.bmp"));
  QNTpicture png;
  uint32_t* pixels = png.create(31, 11);
  ASSERT_NE(nullptr, pixels);
  for (int i = 0; i < 31 * 11; ++i) pixels[i] = 0;
  ASSERT_EQ(0, png.savePNG("/tmp/sheet.png", 6));
  // The list reads bitmaps only.
  EXPECT_EQ(QNNpicError::kDecodingUnavailable, list.loadPictures("/tmp/sheet.png"));
  write("/tmp/empty-first.bmp", {31, 11, {1, 11, 21}, {}});
  EXPECT_EQ(QNNpicError::kBadParameter, list.loadPictures("/tmp/empty-first.bmp"));
  EXPECT_EQ(0, list.count());
}

}  // namespace
