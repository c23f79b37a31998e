/*
 * Checks the bytes that the drivers CHTOD9M0026 and CHOEL1M4005 send, and the rectangles that
 * CHgenericWriteChanges passes to a controller. The driver tests bind a driver to a RecordingLink,
 * call it and compare the recorded bytes, tagged 'C' for command and 'D' for data, or untagged
 * through values(). The change writer tests put StripController in the driver's place, so they see
 * strips instead of bytes. Frames hold 256 by 64 pixels row by row, one uint32_t a pixel, with the
 * level in the low four bits.
 */
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "QNFTlib/drivers/CHOEL1M4005.h"
#include "QNFTlib/drivers/CHTOD9M0026.h"
#include "QNFTlib/drivers/CHgenericWriteChanges.h"

namespace {

using drivertest::Bound;
using drivertest::LinkByte;
using drivertest::RecordingLink;

std::vector<LinkByte> commands(std::initializer_list<uint8_t> bytes) {
  std::vector<LinkByte> v;
  for (uint8_t b : bytes) v.push_back({'C', b});
  return v;
}

std::vector<uint32_t> frameOf(uint32_t level) { return std::vector<uint32_t>(256 * 64, level); }

TEST(Oled, TOD9M0026InitialisationBytes) {
  RecordingLink link;
  Bound<CHTOD9M0026> oled(link);
  EXPECT_EQ(oled.init(), 0);
  EXPECT_EQ(link.bytes, commands({0xD5, 0xF0, 0xD9, 0xF1, 0xA0, 0xB3, 0x00, 0x40, 0xC8, 0xA6}));
}

TEST(Oled, OEL1M4005InitialisationBytes) {
  RecordingLink link;
  Bound<CHOEL1M4005> oled(link);
  EXPECT_EQ(oled.init(), 0);
  const std::vector<LinkByte> expected = {
      {'C', 0xFD}, {'D', 0x12}, {'C', 0xAE}, {'C', 0x15}, {'D', 0x1C}, {'D', 0x5B}, {'C', 0x75},
      {'D', 0x00}, {'D', 0x3F}, {'C', 0xA0}, {'D', 0x14}, {'D', 0x11}, {'C', 0xA1}, {'D', 0x00},
      {'C', 0xA2}, {'D', 0x00}, {'C', 0xA6}, {'C', 0xAB}, {'D', 0x01}, {'C', 0xB1}, {'D', 0xF2},
      {'C', 0xB3}, {'D', 0xF1}, {'C', 0xB4}, {'D', 0xA2}, {'D', 0xB5}, {'C', 0xB5}, {'D', 0x0A},
      {'C', 0xB6}, {'D', 0x00}, {'C', 0xBB}, {'D', 0x1F}, {'C', 0xBE}, {'D', 0x04}, {'C', 0xC7},
      {'D', 0x0F}, {'C', 0xCA}, {'D', 0x3F}, {'C', 0xD1}, {'D', 0xA2}, {'D', 0x20}, {'C', 0xB8},
      {'D', 0x04}, {'D', 0x08}, {'D', 0x0A}, {'D', 0x0E}, {'D', 0x14}, {'D', 0x1E}, {'D', 0x2A},
      {'D', 0x41}, {'D', 0x48}, {'D', 0x55}, {'D', 0x5F}, {'D', 0x69}, {'D', 0x78}, {'D', 0x8C},
      {'D', 0xA0}, {'C', 0x00}, {'C', 0xAF}};
  EXPECT_EQ(link.bytes, expected);
}

TEST(Oled, InitialisationStopsAtTheFirstFailure) {
  RecordingLink link;
  link.failFrom = 3;
  Bound<CHOEL1M4005> oled(link);
  // With failFrom at 3 the recording must end after three bytes of the long start sequence, and
  // init must return the error instead of 0. A driver that ignored a failed send would leave more
  // bytes here.
  EXPECT_EQ(oled.init(), -49998);
  EXPECT_EQ(link.bytes.size(), 3u);
}

TEST(Oled, BrightnessAndDisplaySwitches) {
  struct Case {
    uint8_t percent;
    uint8_t tod, oel;
  };
  // The percentage is capped at 100 and then scaled with truncation, to 255 for one controller and
  // to 32 for the other. So 250 acts like 100, and 50 gives 50 * 255 / 100 = 127 and 50 * 32 / 100
  // = 16.
  for (const Case& c : {Case{250, 255, 32}, Case{100, 255, 32}, Case{50, 127, 16}, Case{0, 0, 0}}) {
    SCOPED_TRACE(int(c.percent));
    RecordingLink a;
    RecordingLink b;
    Bound<CHTOD9M0026> tod(a);
    Bound<CHOEL1M4005> oel(b);
    tod.setBrightness(c.percent);
    oel.setBrightness(c.percent);
    EXPECT_EQ(a.bytes, commands({0x81, c.tod}));
    EXPECT_EQ(b.bytes, (std::vector<LinkByte>{{'C', 0xC1}, {'D', c.oel}}));
  }
  RecordingLink a;
  RecordingLink b;
  Bound<CHTOD9M0026> tod(a);
  Bound<CHOEL1M4005> oel(b);
  // The first argument switches the panel on (0xAF) or off (0xAE), the second lights all pixels
  // (0xA5). The return to normal pixels differs between the two controllers: 0xA4 for the first,
  // 0xA6 for the second.
  tod.setDisplay(true, false);
  tod.setDisplay(false, true);
  oel.setDisplay(true, false);
  oel.setDisplay(false, true);
  EXPECT_EQ(a.bytes, commands({0xAF, 0xA4, 0xAE, 0xA5}));
  EXPECT_EQ(b.bytes, commands({0xAF, 0xA6, 0xAE, 0xA5}));
}

TEST(Oled, TOD9M0026CommandEncoders) {
  RecordingLink link;
  Bound<CHTOD9M0026> oled(link);
  // The column goes out as two commands, low half first: 0x75 gives 0x05 and then 0x10 | 7 = 0x17.
  // The row is masked to 0..63, so 0x41 becomes 1 after the 0xB0 prefix.
  oled.setColumn(0x75);
  oled.setRow(0x41);
  // The two settings are packed below a fixed top bit: 0x80 | 3 << 1 | 1 = 0x87.
  oled.setDcDc(3, 1);
  // An argument that is too wide must not spill into its neighbour. 0x1F is cut to 0xF and lands
  // in the high half, giving 0xF2. In setPrecharge the order is the other way round: the second
  // argument takes the high half, so 1 and 15 give 0xF1.
  oled.setClock(0x1F, 0x2);
  oled.setPrecharge(1, 15);
  oled.setComPins(true);
  oled.setScanDirection(1);
  oled.setStartLine(0x45);
  // Here too just the low four bits survive: 0x30 | (0x13 & 0x0F) = 0x33.
  oled.setDischargeLevel(0x13);
  EXPECT_EQ(link.values(), (std::vector<uint8_t>{0x05, 0x17, 0xB0, 0x01, 0xAD, 0x87, 0xD5, 0xF2,
                                                 0xD9, 0xF1, 0xDA, 0x12, 0xC8, 0x45, 0x33}));
}

TEST(Oled, OEL1M4005CommandEncoders) {
  RecordingLink link;
  Bound<CHOEL1M4005> oled(link);
  oled.setRemap(0x01, true, false, true, false, true);
  oled.setDisplayMode(true, true);
  oled.setEnhancementA(false, true);
  // Both pairs of flags read (true, false), which encodes as 2 in two bits, and the two pairs side
  // by side give binary 1010 = 0x0A.
  oled.setGpio(true, false, true, false);
  oled.setCommandLock(true);
  // Column addresses are cut to seven bits, so 0x9C arrives as 0x1C while 0x5B is unchanged.
  oled.setColumnAddress(0x9C, 0x5B);
  EXPECT_EQ(link.bytes, (std::vector<LinkByte>{{'C', 0xA0},
                                               {'D', 0x13},
                                               {'D', 0x11},
                                               {'C', 0xA7},
                                               {'C', 0xB4},
                                               {'D', 0xA0},
                                               {'D', 0xFD},
                                               {'C', 0xB5},
                                               {'D', 0x0A},
                                               {'C', 0xFD},
                                               {'D', 0x16},
                                               {'C', 0x15},
                                               {'D', 0x1C},
                                               {'D', 0x5B}}));
}

TEST(Oled, TOD9M0026WritesWholeBytesFromAnOddColumn) {
  RecordingLink link;
  Bound<CHTOD9M0026> oled(link);
  std::vector<uint32_t> frame = frameOf(0);
  // The 0xF0 in the pixel values must be dropped. One byte carries two pixels with the left one in
  // the high half, so pixels 2 and 3 become 0x23. The request for columns 3 and 4 has to grow on
  // both sides to fill whole bytes.
  for (int x = 0; x < 8; ++x) frame[5 * 256 + x] = static_cast<uint32_t>(x) | 0xF0;
  EXPECT_EQ(oled.writeRect(3, 5, 2, 1, frame.data()), 0);
  // Columns 2 to 5: byte column 1, row 5, two bytes.
  EXPECT_EQ(link.bytes,
            (std::vector<LinkByte>{
                {'C', 0x01}, {'C', 0x10}, {'C', 0xB0}, {'C', 0x05}, {'D', 0x23}, {'D', 0x45}}));
}

TEST(Oled, TOD9M0026SendsEightPixelsAsOneWord) {
  RecordingLink link;
  Bound<CHTOD9M0026> oled(link);
  std::vector<uint32_t> frame = frameOf(0);
  for (int x = 0; x < 10; ++x) frame[x] = static_cast<uint32_t>(x + 1);
  EXPECT_EQ(oled.writeRect(0, 0, 10, 1, frame.data()), 0);
  // Ten pixels give five bytes after the four address commands. However the driver groups them for
  // sending, they must leave in screen order: levels 1 and 2 as 0x12, up to 9 and 10 as 0x9A.
  EXPECT_EQ(link.values(),
            (std::vector<uint8_t>{0x00, 0x10, 0xB0, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}));
}

TEST(Oled, OEL1M4005FullDisplayWindow) {
  RecordingLink link;
  Bound<CHOEL1M4005> oled(link);
  std::vector<uint32_t> frame = frameOf(0x1A);
  EXPECT_EQ(oled.writeRect(0, 0, 256, 64, frame.data()), 0);
  // Column addresses 28 to 91 are 64 groups of four pixels, which is the full 256. Seven bytes set
  // the window and start the write, then 64 rows of 128 bytes follow. The size is asserted first
  // because the next check builds a range from the first seven entries.
  ASSERT_EQ(link.bytes.size(), 7u + 64u * 128u);
  EXPECT_EQ(std::vector<LinkByte>(link.bytes.begin(), link.bytes.begin() + 7),
            (std::vector<LinkByte>{
                {'C', 0x15}, {'D', 28}, {'D', 91}, {'C', 0x75}, {'D', 0}, {'D', 63}, {'C', 0x5C}}));
  // Level 0x1A is sent as 0xA, twice in a byte. ASSERT ends the test at the first wrong byte
  // instead of printing up to 8192 failures.
  for (size_t i = 7; i < link.bytes.size(); ++i) ASSERT_EQ(link.bytes[i], (LinkByte{'D', 0xAA}));
}

TEST(Oled, OEL1M4005PartialWindowRoundsToFourPixels) {
  RecordingLink link;
  Bound<CHOEL1M4005> oled(link);
  std::vector<uint32_t> frame = frameOf(0);
  EXPECT_EQ(oled.writeRect(6, 10, 3, 2, frame.data()), 0);
  // Pixels 4 to 11: column addresses 29 and 30, rows 10 and 11, four bytes a row.
  EXPECT_EQ(
      std::vector<LinkByte>(link.bytes.begin(), link.bytes.begin() + 7),
      (std::vector<LinkByte>{
          {'C', 0x15}, {'D', 29}, {'D', 30}, {'C', 0x75}, {'D', 10}, {'D', 11}, {'C', 0x5C}}));
  EXPECT_EQ(link.bytes.size(), 7u + 8u);
}

TEST(Oled, RectanglesOffTheDisplayAreCut) {
  RecordingLink link;
  Bound<CHOEL1M4005> oled(link);
  std::vector<uint32_t> frame = frameOf(0);
  // Columns 250 to 255 remain after the cut and are rounded out to 248 to 255. 248 / 4 = 62, and
  // 28 + 62 = 90 is the first column address. Two rows of eight pixels make the 2 * 4 data bytes.
  EXPECT_EQ(oled.writeRect(250, 62, 100, 100, frame.data()), 0);
  EXPECT_EQ(std::vector<LinkByte>(link.bytes.begin(), link.bytes.begin() + 6),
            (std::vector<LinkByte>{
                {'C', 0x15}, {'D', 90}, {'D', 91}, {'C', 0x75}, {'D', 62}, {'D', 63}}));
  EXPECT_EQ(link.bytes.size(), 7u + 2u * 4u);
  link.bytes.clear();
  // A rectangle with nothing on the display counts as success, and not even the window commands
  // may be sent for it.
  EXPECT_EQ(oled.writeRect(-10, -10, 5, 5, frame.data()), 0);
  EXPECT_EQ(oled.writeRect(300, 0, 5, 5, frame.data()), 0);
  EXPECT_EQ(oled.writeRect(0, 0, 0, 5, frame.data()), 0);
  EXPECT_TRUE(link.bytes.empty());
}

// The defaulted comparison lets the tests compare whole vectors of strips, including their order.
struct Strip {
  int x, y, w, h;
  bool operator==(const Strip&) const = default;
};

// Records the rectangles the writer asks for.
class StripController : public Bound<CHTOD9M0026> {
 public:
  StripController() : Bound<CHTOD9M0026>(link) {}
  // Replaces the driver's encoding, so no pixel is looked at here. The test sets result to make
  // the writer see a failing controller.
  int writeRect(int x, int y, int w, int h, const uint32_t*) override {
    strips.push_back({x, y, w, h});
    return result;
  }
  RecordingLink link;
  std::vector<Strip> strips;
  int result = 0;
};

TEST(Oled, ChangeWriterSendsOnlyChangedStrips) {
  StripController controller;
  CHgenericWriteChanges writer;
  writer.setController(&controller);
  std::vector<uint32_t> frame = frameOf(0);
  const GRChwgeneric::Size size{256, 64};
  // The writer knows nothing about the panel yet, so even an all-zero frame goes out completely,
  // one strip of full width a row. The return value false means that the update may go on.
  EXPECT_FALSE(writer.writeRect(frame.data(), {0, 0, 256, 64}, size, false));
  ASSERT_EQ(controller.strips.size(), 64u);
  EXPECT_EQ(controller.strips[63], (Strip{0, 63, 256, 1}));
  controller.strips.clear();
  EXPECT_FALSE(writer.writeRect(frame.data(), {0, 0, 256, 64}, size, false));
  EXPECT_TRUE(controller.strips.empty());
  frame[3 * 256 + 40] = 7;
  writer.writeRect(frame.data(), {0, 0, 256, 64}, size, false);
  EXPECT_EQ(controller.strips, std::vector<Strip>{(Strip{40, 3, 1, 1})});
  controller.strips.clear();
  // Row 9 changes at columns 10 and 20 and is sent as one strip from the first to the last change,
  // 20 - 10 + 1 = 11 wide. In row 10 the value 0x30 still has level 0, so that row must not
  // appear.
  frame[9 * 256 + 10] = 1;
  frame[9 * 256 + 20] = 0x12;  // only the low four bits count
  frame[10 * 256 + 20] = 0x30;
  writer.writeRect(frame.data(), {0, 0, 256, 64}, size, false);
  EXPECT_EQ(controller.strips, std::vector<Strip>{(Strip{10, 9, 11, 1})});
}

TEST(Oled, ChangeWriterCutsRectanglesAndStopsOnFailure) {
  StripController controller;
  CHgenericWriteChanges writer;
  writer.setController(&controller);
  std::vector<uint32_t> frame = frameOf(0);
  EXPECT_FALSE(writer.writeRect(frame.data(), {200, 60, 1000, 1000}, {256, 64}, false));
  EXPECT_EQ(controller.strips.size(), 4u);
  EXPECT_EQ(controller.strips[0], (Strip{200, 60, 56, 1}));
  controller.strips.clear();
  EXPECT_FALSE(writer.writeRect(frame.data(), {-5, -5, 10, 10}, {256, 64}, false));
  // The part on the display is columns 0 to 4 and rows 0 to 4, hence five strips of width 5.
  EXPECT_EQ(controller.strips.size(), 5u);
  EXPECT_EQ(controller.strips[0], (Strip{0, 0, 5, 1}));
  controller.strips.clear();
  // The smaller display size limits the work to 100 columns and two rows. Columns 0 to 4 of both
  // rows were sent by the call before, so the strips start at 5 and are 95 wide.
  EXPECT_FALSE(writer.writeRect(frame.data(), {0, 0, 256, 64}, {100, 2}, false));
  EXPECT_EQ(controller.strips, (std::vector<Strip>{{5, 0, 95, 1}, {5, 1, 95, 1}}));
  // A failed strip asks the update loop to stop and is sent again next time.
  controller.strips.clear();
  controller.result = -49998;
  EXPECT_TRUE(writer.writeRect(frame.data(), {0, 30, 256, 2}, {256, 64}, false));
  // The writer gives up at row 30 and does not try row 31.
  EXPECT_EQ(controller.strips.size(), 1u);
  controller.result = 0;
  controller.strips.clear();
  EXPECT_FALSE(writer.writeRect(frame.data(), {0, 30, 256, 2}, {256, 64}, false));
  // Row 30 comes again although its pixels are the same, so a failed strip must not be remembered
  // as shown.
  EXPECT_EQ(controller.strips, (std::vector<Strip>{{0, 30, 256, 1}, {0, 31, 256, 1}}));
}

}  // namespace
