/*
 * Tests the GRCtrulyOled command encoders and its search for changed bytes, then the same driver
 * on a bit-banged I2C bus, and finally the bindings that carry controller bytes to a link.
 * RecordingOled replaces the two send methods and keeps what the base class left in the shared
 * command and data buffers. For the bus tests, GRCtrulyOledKovo drives a QNTi2cIndirect whose line
 * changes TransferLog decodes back into bytes, while AckingBus plays the device. Pixels are packed
 * two to a byte, so a row of 256 is 128 bytes.
 */
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "QNFTlib/drivers/GRCtrulyOled.h"
#include "QNFTlib/drivers/GRCtrulyOledKovo.h"
#include "QNFTlib/drivers/MyFAKEOLED.h"
#include "QNFTlib/drivers/MyOEL1M4005.h"
#include "QNFTlib/drivers/MyTOD9M0026.h"
#include "QNFTlib/i2cindirect/QNTi2cIndirect.h"
#include "QNFTlib/i2cindirect/QNTi2cLogBase.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps every command and every data transfer (the four address bytes, then the data).
class RecordingOled : public GRCtrulyOled {
 public:
  // Gives the base class the two buffers it fills before a send. The null third argument means no
  // start parameters, so nothing is sent while the object is being built.
  RecordingOled() { init(command.data(), data.data(), nullptr); }
  // Copies the bytes at once, because the next command reuses the same buffer.
  int sendCommand(int count) override {
    commands.emplace_back(command.begin(), command.begin() + count);
    return 0;
  }
  // The address is read from the command buffer, so the base class must have put all four bytes
  // there before it calls this.
  int sendData(int count) override {
    Bytes t(command.begin(), command.begin() + 4);
    t.insert(t.end(), data.begin(), data.begin() + count);
    runs.push_back(t);
    return 0;
  }
  std::array<uint8_t, 4> command{};
  // Holds exactly one full row, the longest run the tests expect.
  std::array<uint8_t, 128> data{};
  std::vector<Bytes> commands;
  std::vector<Bytes> runs;
};

// The call takes the base class CHTrulyOLEDbase, so the table is not tied to one way of sending.
struct Encoding {
  const char* name;
  std::function<int(CHTrulyOLEDbase&)> call;
  Bytes bytes;
};

TEST(TrulyOledEncoders, EachSendsItsBytes) {
  // Argument order differs between similar commands: clock puts the first value in the high half,
  // so 2 and 3 give 0x23, while precharge puts the second there, so 1 and 15 give 0xF1. Scan
  // direction is the reverse of what one may expect, with true giving 0xC0 and false 0xC8.
  const std::vector<Encoding> table = {
      {"column 0x5A", [](auto& o) { return o.setColumnAddress(0x5A); }, {0x0A, 0x15}},
      {"start line 7", [](auto& o) { return o.setStartLine(7); }, {0x47}},
      {"contrast 0x33", [](auto& o) { return o.setContrast(0x33); }, {0x81, 0x33}},
      {"remap on", [](auto& o) { return o.setSegmentRemap(true); }, {0xA1}},
      {"remap off", [](auto& o) { return o.setSegmentRemap(false); }, {0xA0}},
      {"all on", [](auto& o) { return o.setEntireDisplayOn(true); }, {0xA5}},
      {"all off", [](auto& o) { return o.setEntireDisplayOn(false); }, {0xA4}},
      {"inverse on", [](auto& o) { return o.setInverse(true); }, {0xA7}},
      {"inverse off", [](auto& o) { return o.setInverse(false); }, {0xA6}},
      {"multiplex 63", [](auto& o) { return o.setMultiplexRatio(63); }, {0xA8, 63}},
      {"dc-dc 1 0", [](auto& o) { return o.setDcDc(1, 0); }, {0xAD, 0x02}},
      {"dc-dc 1 1", [](auto& o) { return o.setDcDc(1, 1); }, {0xAD, 0x03}},
      {"display on", [](auto& o) { return o.setDisplayOn(true); }, {0xAF}},
      {"display off", [](auto& o) { return o.setDisplayOn(false); }, {0xAE}},
      {"row 9", [](auto& o) { return o.setRowAddress(9); }, {0xB0, 9}},
      {"scan set", [](auto& o) { return o.setScanDirection(true); }, {0xC0}},
      {"scan clear", [](auto& o) { return o.setScanDirection(false); }, {0xC8}},
      {"offset 4", [](auto& o) { return o.setDisplayOffset(4); }, {0xD3, 4}},
      {"clock 15 0", [](auto& o) { return o.setClock(15, 0); }, {0xD5, 0xF0}},
      {"clock 2 3", [](auto& o) { return o.setClock(2, 3); }, {0xD5, 0x23}},
      {"precharge 1 15", [](auto& o) { return o.setPrecharge(1, 15); }, {0xD9, 0xF1}},
      {"common pins set", [](auto& o) { return o.setCommonPins(true); }, {0xDA, 0x12}},
      {"common pins clear", [](auto& o) { return o.setCommonPins(false); }, {0xDA, 0x02}},
      {"deselect 0x35", [](auto& o) { return o.setDeselectLevel(0x35); }, {0xDB, 0x35}},
      {"discharge 5", [](auto& o) { return o.setDischargeLevel(5); }, {0x35}},
  };
  for (const Encoding& e : table) {
    // A new object for each row keeps earlier commands out of the count. The size is asserted
    // before commands[0] is read.
    RecordingOled oled;
    EXPECT_EQ(e.call(oled), 0) << e.name;
    ASSERT_EQ(oled.commands.size(), 1u) << e.name;
    EXPECT_EQ(oled.commands[0], e.bytes) << e.name;
  }
}

TEST(TrulyOledEncoders, InitWithoutParametersSendsNothing) {
  RecordingOled oled;
  EXPECT_EQ(oled.init(oled.command.data(), oled.data.data(), nullptr), 0);
  EXPECT_TRUE(oled.commands.empty());
}

// A frame of 256 x 64 pixels, all level 0.
std::vector<uint32_t> darkFrame() { return std::vector<uint32_t>(256 * 64, 0); }

TEST(TrulyOledRuns, ChangedBytesFarApartAreTwoRunsAndNearOneRun) {
  RecordingOled oled;
  std::vector<uint32_t> frame = darkFrame();
  oled.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, false);
  ASSERT_EQ(oled.runs.size(), 64u);  // the first write sends every row whole
  EXPECT_EQ(oled.runs[5].size(), 4u + 128u);
  // The header of a run is the byte column in two halves, 0x10 being added to the high one, then
  // 0xB0 and the row.
  EXPECT_EQ((Bytes{oled.runs[5].begin(), oled.runs[5].begin() + 4}), (Bytes{0, 0x10, 0xB0, 5}));

  struct Case {
    int second;         // the byte column changed besides column 0
    size_t runs;        // transfers of row 3
    size_t firstBytes;  // data bytes of the first
  };
  // Two changes become one run when at most 20 unchanged bytes lie between them. Column 21 leaves
  // bytes 1 to 20 between, giving one run of 22 bytes. Column 22 leaves 21 between, so two runs of
  // one byte are sent.
  for (const Case& c : {Case{30, 2, 1}, Case{15, 1, 16}, Case{21, 1, 22}, Case{22, 2, 1}}) {
    oled.runs.clear();
    // The XOR flips the level between 7 and 0 from case to case, so byte 0 differs from what was
    // last sent in each round. The second pixel is raised by one modulo 16 for the same reason.
    frame[3 * 256 + 0] ^= 0x10 | 7;  // level 7 in byte 0's left pixel
    frame[3 * 256 + 0] &= 0xFF;
    frame[3 * 256 + 2 * c.second + 1] = (frame[3 * 256 + 2 * c.second + 1] + 1) & 15;
    oled.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, false);
    ASSERT_EQ(oled.runs.size(), c.runs) << c.second;
    EXPECT_EQ(oled.runs[0].size(), 4 + c.firstBytes) << c.second;
    EXPECT_EQ(oled.runs[0][3], 3) << c.second;
    if (c.runs == 2) {
      // The second run needs its own address: column 30 is 0x1E and gives 14 and 0x11. Its five
      // bytes are the address and one data byte.
      EXPECT_EQ((Bytes{oled.runs[1].begin(), oled.runs[1].begin() + 4}),
                (Bytes{static_cast<uint8_t>(c.second & 15),
                       static_cast<uint8_t>(0x10 | c.second >> 4), 0xB0, 3}));
      EXPECT_EQ(oled.runs[1].size(), 5u);
    }
  }
}

TEST(TrulyOledRuns, OddXWidensOneToTheLeftAndNothingTwiceWithoutForce) {
  RecordingOled oled;
  std::vector<uint32_t> frame = darkFrame();
  oled.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, false);
  oled.runs.clear();
  for (int x = 2; x < 6; ++x) frame[10 * 256 + x] = static_cast<uint32_t>(x);
  oled.writeRect(frame.data(), {3, 10, 2, 1}, {256, 64}, false);
  ASSERT_EQ(oled.runs.size(), 1u);
  // Columns 3 and 4 lie in two different bytes, so pixels 2 and 5 go along, and the data is 0x23,
  // 0x45 from byte column 1.
  EXPECT_EQ(oled.runs[0], (Bytes{1, 0x10, 0xB0, 10, 0x23, 0x45}));
  oled.runs.clear();
  // The two extra pixels were sent as well and must be remembered as shown. Otherwise this full
  // write would find a difference in row 10.
  oled.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, false);
  EXPECT_TRUE(oled.runs.empty());
  // With the last argument true, unchanged rows are sent too.
  oled.writeRect(frame.data(), {0, 0, 256, 64}, {256, 64}, true);
  EXPECT_EQ(oled.runs.size(), 64u);
}

TEST(TrulyOledRuns, RectanglesOffTheDisplayAreCutFirst) {
  RecordingOled oled;
  std::vector<uint32_t> frame(256 * 64, 9);
  oled.writeRect(frame.data(), {250, 60, 100, 100}, {256, 64}, false);
  ASSERT_EQ(oled.runs.size(), 4u);
  // Column 250 is byte column 125 = 0x7D, which splits into 13 and 0x17. Three bytes reach the
  // right edge, and four rows are left from 60.
  EXPECT_EQ(oled.runs[0], (Bytes{13, 0x17, 0xB0, 60, 0x99, 0x99, 0x99}));
  oled.runs.clear();
  // From x = -300 a width of 302 ends at column 1, and from y = -5 a height of 6 ends at row 0.
  // One byte remains, which shows that position and size are both corrected by the cut.
  oled.writeRect(frame.data(), {-300, -5, 302, 6}, {256, 64}, false);
  ASSERT_EQ(oled.runs.size(), 1u);
  EXPECT_EQ(oled.runs[0], (Bytes{0, 0x10, 0xB0, 0, 0x99}));
  oled.runs.clear();
  oled.writeRect(frame.data(), {256, 0, 10, 10}, {256, 64}, false);
  oled.writeRect(frame.data(), {0, 64, 10, 10}, {256, 64}, false);
  oled.writeRect(frame.data(), {0, 0, 10, 10}, {0, 0}, false);
  EXPECT_TRUE(oled.runs.empty());
}

// Turns the line log of a bit-banged bus back into its write transfers: the bytes
// between each start and stop, the address byte first.
class TransferLog : public QNTi2cLogBase {
 public:
  void onLines(int scl, int sda) override {
    // Data may change only while the clock is low, so a change with the clock high before and
    // after is a start (falling) or a stop (rising). A stop needs no action, as the next start
    // opens a new entry.
    if (scl == 1 && lastScl_ == 1 && sda != lastSda_) {
      if (sda == 0) {  // start
        transfers.emplace_back();
        // Needed at each start: the clock also rises just before a stop, and that edge was counted
        // as a bit.
        bits_ = 0;
      }
    } else if (scl == 1 && lastScl_ == 0 && !transfers.empty()) {
      // A clock pulse: eight data bits, then the acknowledge.
      if (bits_ < 8) current_ = static_cast<uint8_t>(current_ << 1 | sda);
      // Bits arrive highest first. The ninth pulse stores the byte and is not shifted in, so the
      // acknowledge never reaches the data. current_ needs no reset, because eight shifts push out
      // the old value.
      if (++bits_ == 9) {
        transfers.back().push_back(current_);
        bits_ = 0;
      }
    }
    lastScl_ = scl;
    lastSda_ = sda;
  }
  void onRead(int, bool) override {}
  std::vector<Bytes> transfers;

 private:
  // Both lines of an idle bus are high, so the first fall of the data line is recognised as a
  // start.
  int lastScl_ = 1, lastSda_ = 1, bits_ = 0;
  uint8_t current_ = 0;
};

// A device that acknowledges everything.
class AckingBus : public QNTi2cBase2 {
 public:
  void setLines(int, int) override {}
  // Low in the acknowledge phase means that the byte was accepted. At other times the line reads
  // high, as if released.
  int readSda(int ackPhase) override { return ackPhase ? 0 : 1; }
};

TEST(TrulyOledKovo, StartSequenceAndDataAreFramedOnTheBus) {
  AckingBus device;
  TransferLog log;
  QNTi2cIndirect bus;
  bus.setTarget(&device);
  bus.setLog(&log);
  GRCtrulyOledKovo oled;
  ASSERT_EQ(oled.init(&bus, 0x3C), 0);
  // The seven-bit address is shifted left and the lowest bit stays 0, which marks a write: 0x3C
  // gives 0x78. The byte after it is 0x10 for commands and 0x20 for pixel data.
  const uint8_t a = 0x3C << 1;
  const std::vector<Bytes> start = {{a, 0x10, 0xAE}, {a, 0x10, 0xD5, 0xF0}, {a, 0x10, 0xD9, 0xF1},
                                    {a, 0x10, 0xA0}, {a, 0x10, 0xD3, 0x00}, {a, 0x10, 0x40},
                                    {a, 0x10, 0xC8}, {a, 0x10, 0xA6},       {a, 0x10, 0xAF}};
  EXPECT_EQ(log.transfers, start);

  log.transfers.clear();
  std::vector<uint32_t> frame(256 * 64, 0);
  frame[7 * 256 + 40] = 0xABCDE5;
  frame[7 * 256 + 41] = 10;
  oled.writeRect(frame.data(), {40, 7, 2, 1}, {256, 64}, false);
  // Column 40 is byte column 20 = 0x14, sent as 4 and 0x11. Of 0xABCDE5 just the 5 counts, and
  // with level 10 beside it the data byte is 0x5A. Address and data travel as two transfers.
  EXPECT_EQ(log.transfers, (std::vector<Bytes>{{a, 0x10, 4, 0x11, 0xB0, 7}, {a, 0x20, 0x5A}}));
  log.transfers.clear();
  EXPECT_EQ(oled.setContrast(0x40), 0);
  EXPECT_EQ(log.transfers, (std::vector<Bytes>{{a, 0x10, 0x81, 0x40}}));
}

TEST(TrulyOledKovo, WithoutABusEverySendFails) {
  GRCtrulyOledKovo oled;
  // A missing bus is reported as an error and must not be dereferenced. The setter below passes
  // the failure on to its caller.
  EXPECT_EQ(oled.sendCommand(1), GRCtrulyOledKovo::kNoBus);
  EXPECT_EQ(oled.sendData(1), GRCtrulyOledKovo::kNoBus);
  EXPECT_EQ(oled.setDisplayOn(true), -10);
  EXPECT_EQ(oled.init(nullptr, 0x3C), -10);
}

}  // namespace

namespace {

TEST(ControllerBindings, ByteOperationsReachTheLinkUnchanged) {
  drivertest::RecordingLink link;
  MyTOD9M0026 tod(&link);
  MyOEL1M4005 oel(&link);
  MyFAKEOLED fake(&link);
  for (CHGenericOLEDController* c : std::vector<CHGenericOLEDController*>{&tod, &oel, &fake}) {
    link.bytes.clear();
    EXPECT_EQ(c->command8(0xA1), 0);
    // command16 sends the low byte first, so 0x3281 leaves as 0x81, 0x32. The 32-bit calls send
    // the high byte first. Callers that pack several bytes into one word depend on this
    // difference.
    EXPECT_EQ(c->command16(0x3281), 0);
    EXPECT_EQ(c->command32(0x01020304), 0);
    EXPECT_EQ(c->data8(0x55), 0);
    EXPECT_EQ(c->data32(0xA0B0C0D0), 0);
    using B = drivertest::LinkByte;
    EXPECT_EQ(link.bytes, (std::vector<B>{{'C', 0xA1},
                                          {'C', 0x81},
                                          {'C', 0x32},
                                          {'C', 1},
                                          {'C', 2},
                                          {'C', 3},
                                          {'C', 4},
                                          {'D', 0x55},
                                          {'D', 0xA0},
                                          {'D', 0xB0},
                                          {'D', 0xC0},
                                          {'D', 0xD0}}));
  }
}

TEST(ControllerBindings, TheFakeAcceptsEverythingAndSendsNothing) {
  drivertest::RecordingLink link;
  MyFAKEOLED fake(&link);
  const std::vector<uint32_t> frame(256 * 64, 15);
  EXPECT_EQ(fake.init(), 0);
  EXPECT_EQ(fake.writeRect(0, 0, 256, 64, frame.data()), 0);
  EXPECT_EQ(fake.setBrightness(70), 0);
  EXPECT_EQ(fake.setDisplay(true, true), 0);
  // The fake skips the display operations, although its raw byte calls do reach the link, as the
  // test before shows. The real controller afterwards proves that this link would have recorded
  // something.
  EXPECT_TRUE(link.bytes.empty());
  MyTOD9M0026 real(&link);
  EXPECT_EQ(real.init(), 0);
  EXPECT_FALSE(link.bytes.empty());
}

}  // namespace
