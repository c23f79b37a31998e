// The picture controls: a sheet's cell shown and switched, packed bitmaps and BMP images
// in controls, and the demonstration control's keys and moves.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/picture/QNTpicture.h"
#include "SheetPictures.h"
#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcBMPshape.h"
#include "widgets/WICcBitmap.h"
#include "widgets/WICcPicshow.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICctrlDemo.h"
#include "widgets/WICkeyxlt.h"

namespace {

using qntest::cellColour;

// A parent that keeps the codes its children report, in order, so a test can compare the whole
// sequence or clear it between two steps. The Demo tests also give it a width and height, which
// bound the child's moves.
class Watcher : public WICctrlBase {
 public:
  int notify(int code, WICctrlBase* /*sender*/) override {
    codes.push_back(code);
    return 0;
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  std::vector<int> codes;
};

class Picshow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sheet has a one-pixel edge and 3 x 2 cells of 8 x 8: 1 + 3 * 8 = 25 wide and 1 + 2 * 8 =
    // 17 high. Cells therefore start at columns 1, 9 and 17 and at rows 1 and 9.
    const qntest::Bytes bmp = qntest::sheetBmp({25, 17, {9, 17}, {9}});
    ASSERT_EQ(0, picture.loadMemory(bmp.data(), static_cast<int>(bmp.size()),
                                    QNTpicDec::Readers::kBmpOnly));
    show.parent = &watcher;
  }
  void TearDown() override { show.parent = nullptr; }

  QNTpicture picture;
  Watcher watcher;
  WICcPicshow show;
};

TEST_F(Picshow, LoadingShowsCellZeroAtItsSize) {
  EXPECT_EQ(-1, show.currentCell());
  ASSERT_TRUE(show.loadPictures(&picture));
  EXPECT_EQ(0, show.currentCell());
  EXPECT_EQ(GRCpoint(8, 8), show.size());
  EXPECT_FALSE(watcher.codes.empty());
  // Drawn at (2, 2), the 8 x 8 cell covers 2 to 9 both ways, so (9, 9) is its last pixel and (10,
  // 10) must keep the cleared value.
  GRCdisplay display({12, 12});
  display.clear(0);
  show.draw(display, {2, 2});
  EXPECT_EQ(cellColour(1, 1), display.getPixel({2, 2}));
  EXPECT_EQ(cellColour(1, 1), display.getPixel({9, 9}));
  EXPECT_EQ(0u, display.getPixel({10, 10}));
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcPicshow-cell0"));
}

TEST_F(Picshow, SetPictureSwitchesOnlyToAnotherExistingCell) {
  ASSERT_TRUE(show.loadPictures(&picture));
  watcher.codes.clear();
  show.setPicture(0);  // the current cell
  show.setPicture(6);  // beyond the 3 x 2 cells
  show.setPicture(-1);
  EXPECT_TRUE(watcher.codes.empty());
  EXPECT_EQ(0, show.currentCell());
  // The refused calls must leave the sheet's view alone as well as the index: its first pixel is
  // still that of cell 0.
  EXPECT_EQ(cellColour(1, 1), show.sheet().view.pixels()[0]);
  // Cells count along the rows: 4 is row 1, column 1 of a sheet 3 cells wide, whose first pixel is
  // (9, 9).
  show.setPicture(4);
  EXPECT_EQ(4, show.currentCell());
  // The vector holds one code, so a switch reports exactly once.
  EXPECT_EQ(std::vector<int>{kWicChanged}, watcher.codes);
  GRCdisplay display({10, 10});
  display.clear(0);
  show.draw(display, {0, 0});
  EXPECT_EQ(cellColour(9, 9), display.getPixel({0, 0}));
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcPicshow-cell4"));
}

TEST_F(Picshow, AFailedLoadOrAnUnloadedSheet) {
  WICcPicshow empty;
  empty.setPicture(2);  // nothing to select: no crash, nothing changes
  EXPECT_EQ(-1, empty.currentCell());
  QNTpicture none;
  EXPECT_FALSE(empty.loadPictures(&none));
  EXPECT_FALSE(empty.loadPictures(nullptr));
  empty.setPicture(1);
  EXPECT_EQ(-1, empty.currentCell());
  GRCdisplay display({4, 4});
  // Cleared to 3 rather than 0, so that a control painting a black background would be noticed.
  display.clear(3);
  empty.draw(display, {0, 0});
  EXPECT_EQ(3u, display.getPixel({0, 0}));
}

TEST(PictureControls, BitmapDrawsItsDataThroughTheMap) {
  // The top two bits are the leftmost pixel: 00 01 10 11 gives the indexes 0 to 3, which the map
  // turns into 0, 5, 10, 15. The second byte runs the other way.
  const uint8_t data[] = {0b00011011, 0b11100100};  // 2 bits a pixel, 4 a row
  const uint32_t map[] = {0, 5, 10, 15};
  WICcBitmap bitmap;
  bitmap.setBitmap({4, 2}, data, 2, map);
  GRCdisplay display({8, 4});
  // The map also yields 0, so the background is 1 to tell a drawn 0 from an untouched pixel.
  display.clear(1);
  // Clearing has marked the display too; without this reset the bounds below would not show the
  // bitmap's rectangle alone.
  display.dirty().clear();
  bitmap.draw(display, {2, 1});
  const uint32_t expected[2][4] = {{0, 5, 10, 15}, {15, 10, 5, 0}};
  for (int32_t py = 0; py < 2; ++py)
    for (int32_t px = 0; px < 4; ++px)
      EXPECT_EQ(expected[py][px], display.getPixel({2 + px, 1 + py}));
  EXPECT_EQ(1u, display.getPixel({1, 1}));
  EXPECT_EQ(GRCrect(2, 1, 4, 2), display.dirty().bounds());
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcBitmap-shown"));
}

TEST(PictureControls, BmpShapeTakesOnlyAnImageItsCheckAccepts) {
  // Each value fits in the lowest byte, which a BMP stores first, so the drawn colour shows where
  // that byte ends up.
  const std::vector<uint32_t> pixels = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  const qntest::Bytes bmp = qntest::bmp24(pixels, 3, 2);
  WICcBMPshape shape;
  const uint32_t map[] = {1};
  EXPECT_EQ(0, shape.setImage(bmp.data(), map));
  // This compares addresses: the shape keeps the caller's pointer, so the map has to live as long
  // as the shape uses it.
  EXPECT_EQ(map, shape.shape().colourMap);
  GRCdisplay display({6, 4});
  display.clear(0);
  shape.draw(display, {1, 1});
  // The shape takes a pixel's first stored byte as the top one.
  EXPECT_EQ(0x0A0000u, display.getPixel({1, 1}));
  EXPECT_EQ(0x0F0000u, display.getPixel({3, 2}));
  EXPECT_TRUE(widgettest::saveGallery(display, "WICcBMPshape-shown"));
  // Only the first signature byte differs from the accepted image, so the refusal can come from
  // nothing else.
  qntest::Bytes broken = bmp;
  broken[0] = 'X';
  EXPECT_EQ(-2, shape.setImage(broken.data(), nullptr));
  // A refused image also drops the one set before, and drawing then leaves the display as it was.
  EXPECT_EQ(nullptr, shape.shape().image());
  display.clear(0);
  shape.draw(display, {1, 1});
  EXPECT_EQ(0u, display.getPixel({1, 1}));
}

// Keys 0 to 7 of the panel's keypad as the demonstration control's eight codes.
constexpr int32_t kDemoKeys[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
// Each key equals its code here, so the tests can read the number they press as the control's
// code.
constexpr WICkeyxlt1 kDemoXlt(kDemoKeys, 0);

struct Demo : ::testing::Test {
  // Sends one key through both passes; whether the first pass handled it.
  static bool press(WICctrlBase& control, int32_t key) {
    // One message goes through both passes, so the second sees what the first left in it. The
    // result is read in between, which keeps the second pass from influencing it.
    WICkeyMsg message(key);
    control.onKey(message, false);
    const bool handled = message.handled;
    control.onKey(message, true);
    return handled;
  }
};

TEST_F(Demo, MovesStayInsideTheParentAndAtZeroOrMore) {
  Watcher parent;
  parent.width = 40;
  parent.height = 30;
  WICctrlDemo demo(1, 2, false);
  demo.keyTranslator = &kDemoXlt;
  demo.parent = &parent;
  demo.width = 10;
  demo.height = 10;
  demo.x = 5;
  demo.y = 5;
  // 4 left, 5 right, 6 up, 7 down, by 10; the parent is 40 x 30, the control 10 x 10.
  const struct {
    // A move that would cross an edge is dropped whole, not shortened. From x = 25 a step right
    // would end at 35 + 10 = 45, beyond 40, so x stays 25 instead of becoming 30; from x = 5 a
    // step left would give -5, so x stays 5.
    int32_t key;
    GRCpoint after;
  } steps[] = {{4, {5, 5}},   {5, {15, 5}}, {5, {25, 5}}, {5, {25, 5}}, {7, {25, 15}},
               {7, {25, 15}}, {6, {25, 5}}, {6, {25, 5}}, {4, {15, 5}}};
  for (const auto& s : steps) {
    // The key counts as handled even when the move is refused.
    EXPECT_TRUE(press(demo, s.key));
    EXPECT_EQ(s.after, demo.position()) << "key " << s.key;
  }
  WICctrlDemo loose(0, 0, false);  // without a parent only the zero edges hold
  loose.moveTo({300, 200});
  EXPECT_EQ(GRCpoint(300, 200), loose.position());
  // One bad coordinate refuses both: y does not become 4 either.
  loose.moveTo({-1, 4});
  EXPECT_EQ(GRCpoint(300, 200), loose.position());
  demo.parent = nullptr;
}

TEST_F(Demo, KeysRecolourHideShowAndOthersGoToTheAgent) {
  struct Agent : WICctrlMsgAgent {
    void onMessage(WICctrlBase* /*sender*/, WICkeyMsg& message) override {
      received.push_back(message.code);
    }
    std::vector<int32_t> received;
  } agent;
  Watcher parent;
  WICctrlDemo demo(0, 0, false);
  demo.keyTranslator = &kDemoXlt;
  demo.messageAgent = &agent;
  demo.parent = &parent;
  const uint32_t before = demo.colour();
  bool recoloured = false;
  // The loop stops at the first different colour, so a repeat does not fail the test unless it
  // happens four times running.
  for (int i = 0; i < 4 && !recoloured; ++i) {  // a new random colour may repeat once
    EXPECT_TRUE(press(demo, 1));
    recoloured = demo.colour() != before;
  }
  EXPECT_TRUE(recoloured);
  parent.codes.clear();
  EXPECT_TRUE(press(demo, 2));
  EXPECT_TRUE(press(demo, 3));
  EXPECT_EQ((std::vector<int>{kWicHide, kWicShow}), parent.codes);
  EXPECT_FALSE(press(demo, 9));
  // The map knows key 4 but not its release code, so the release moves nothing and is passed on.
  EXPECT_FALSE(press(demo, 4 + kWicReleaseKey));
  // Each unhandled key arrives once although press makes two passes, and the handled keys 1, 2 and
  // 3 do not arrive.
  EXPECT_EQ((std::vector<int32_t>{9, 4 + kWicReleaseKey}), agent.received);
  parent.codes.clear();
  EXPECT_TRUE(demo.setFocus(true));
  EXPECT_TRUE(demo.setFocus(false));
  EXPECT_EQ((std::vector<int>{kWicChanged, kWicChanged}), parent.codes);
  demo.parent = nullptr;
}

TEST_F(Demo, CloseReportsGoneAndDeletesAnOwnedDemo) {
  Watcher parent;
  WICctrlDemo kept(0, 0, false);
  kept.keyTranslator = &kDemoXlt;
  kept.parent = &parent;
  // Built with false, the control survives its own close, so press may run the second pass and the
  // test may use it afterwards.
  EXPECT_TRUE(press(kept, 0));
  EXPECT_EQ(std::vector<int>{kWicGone}, parent.codes);
  kept.parent = nullptr;

  // In a container the close takes it out of the tree and frees it (the sanitizer build
  // reports a leak or a second free).
  GRCdisplay display({64, 32});
  WICdesktopSimple desktop(display, 0);
  auto* closing = new WICctrlDemo(0, 0, true);
  closing->keyTranslator = &kDemoXlt;
  closing->setSize({20, 10});
  desktop.add(closing, false, true);
  ASSERT_EQ(1, desktop.childCount());
  WICkeyMsg message(0);
  // Called directly and not through press, whose second pass would use a control that this call
  // has already deleted. The message is a local, so reading it afterwards is valid.
  closing->onKey(message, false);
  EXPECT_TRUE(message.handled);
  EXPECT_EQ(0, desktop.childCount());
}

TEST_F(Demo, DrawsAFilledOrAnOutlinedEllipse) {
  WICctrlDemo demo(0, 0, false);
  demo.setSize({24, 16});
  for (const bool filled : {true, false}) {
    demo.filled = filled;
    GRCdisplay display({28, 20});
    display.clear(0);
    demo.draw(display, {2, 2});
    // Display pixels are compared with the low 24 bits of the colour only.
    const uint32_t colour = demo.colour() & 0xFFFFFF;
    // At (2, 2) and 24 x 16, row 10 is the middle: column 2 is the ellipse's left end and column
    // 14 its centre. The corner (2, 2) lies outside the curve in both forms.
    EXPECT_EQ(colour, display.getPixel({2, 2 + 8}));
    EXPECT_EQ(filled ? colour : 0u, display.getPixel({2 + 12, 2 + 8}));
    EXPECT_EQ(0u, display.getPixel({2, 2}));
    EXPECT_TRUE(
        widgettest::saveGallery(display, filled ? "WICctrlDemo-filled" : "WICctrlDemo-outline"));
  }
}

}  // namespace
