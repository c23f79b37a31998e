// The status window in this process, on a simulated board with the whole desktop, a
// widget-timer host the test moves by hand and the core link's dispatcher fed with
// messages built here: every update operation against the controls of its page, the
// quality tracker, the interface pages of message 38, the hardware line, the call
// status's local time against python3's datetime, and the icon sheet.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/IPClogger.h"
#include "app/common/IfcStatus.h"
#include "app/common/MakerOui.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/desktop/R7statusTestReader.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/UiFixture.h"
#include "app/ui/process/UIclient.h"
#include "app/ui/process/UIfrontpanel.h"
#include "app/ui/status/R7status.h"
#include "app/ui/status/R7statusIcons.h"
#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCdisplay.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

// State 11 lights the connect indicator steadily and leaves the quality meters alone. State 12
// turns the indicator off, clears the meters and ends the call that the quality records depend on.
constexpr int32_t kConnected = 11;
constexpr int32_t kIdle = 12;

// Only the entries the tracker cases vary are parameters. values[0] is the time base, values[2],
// [4] and [5] are the counters set against it, and values[3] and [7] form a pair whose difference
// gives the buffer level. The received argument differs in the stale record, yet that record still
// counts as stale, because its time base has not moved.
R7qualityRecord record(uint32_t w0, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w7,
                       uint64_t received = 1) {
  R7qualityRecord r;
  r.values[0] = w0;
  r.values[2] = w2;
  r.values[3] = w3;
  r.values[4] = w4;
  r.values[5] = w5;
  r.values[7] = w7;
  r.received = received;
  return r;
}

// One step of a tracker case: the record and the levels it gives (none: unchanged).
struct TrackerStep {
  R7qualityRecord record;
  std::optional<QualityTracker::Levels> levels;
};

struct TrackerCase {
  const char* name;
  std::vector<TrackerStep> steps;
};

// Levels are written buffer first, then quality, so {0.5, 0.7} means a half-full buffer meter and
// a quality of 0.7.
constexpr QualityTracker::Levels kZero{0, 0};
constexpr QualityTracker::Levels kFull{1, 1};

// The expected levels fit two sums. Buffer is 1 - (values[3] - values[7]) / 20, so 14 against 4
// gives 0.5. Quality is 1 - 3 * (counter growth / time growth), so 10 in 100 gives 0.7, and 5 + 5
// in 200 gives 0.85.
TEST(QualityTracker, Table) {
  const R7qualityRecord base = record(1000, 5, 0, 7, 9, 0);
  // The time base equals that of base while values[2] has gone from 5 to 6. The later record at
  // 1100 also carries 6 and expects full quality. Against base it would have 1 in 100 and give
  // 0.97, so the reference by then must be the stale record.
  const R7qualityRecord stale = record(1000, 6, 0, 7, 9, 0, 2);
  const TrackerCase cases[] = {
      {"the first record gives zero", {{base, kZero}}},
      {"value 2 up by 10 in 100 units, value 3 four above value 8",
       {{base, kZero}, {record(1100, 15, 14, 7, 9, 4), QualityTracker::Levels{0.5, 0.7}}}},
      {"values 4 and 5 count as value 2 does",
       {{base, kZero}, {record(1200, 5, 0, 12, 14, 0), QualityTracker::Levels{1, 0.85}}}},
      {"four stale records keep the meters, the fifth and later give zero",
       {{base, kZero},
        {stale, std::nullopt},
        {stale, std::nullopt},
        {stale, std::nullopt},
        {stale, std::nullopt},
        {stale, kZero},
        {stale, kZero},
        {record(1100, 6, 0, 7, 9, 0), kFull},
        {record(1100, 6, 0, 7, 9, 0), std::nullopt}}},
      {"a counter going back gives zero and becomes the reference",
       {{base, kZero}, {record(1100, 5, 0, 3, 9, 0), kZero}, {record(1200, 5, 0, 3, 9, 0), kFull}}},
      {"a time base going back counts as stale",
       {{base, kZero}, {record(900, 5, 0, 7, 9, 0), std::nullopt}}},
      {"counters that wrap around are differences modulo 2^32",
       {{record(0xFFFFFFF0u, 0xFFFFFFFEu, 0, 0, 0, 0), kZero},
        {record(0x54, 8, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFBu), QualityTracker::Levels{0.8, 0.7}}}},
  };
  for (const TrackerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a fresh tracker, since the reference record and the stale count carry
    // over from step to step.
    QualityTracker tracker;
    EXPECT_EQ(tracker.staleCount(), 0u);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const std::optional<QualityTracker::Levels> got = tracker.update(c.steps[i].record);
      // A fatal check, because the lines below dereference both optionals. When neither holds a
      // value the step expected unchanged meters, and there is nothing to compare.
      ASSERT_EQ(got.has_value(), c.steps[i].levels.has_value());
      if (!got) continue;
      EXPECT_DOUBLE_EQ(got->buffer, c.steps[i].levels->buffer);
      EXPECT_DOUBLE_EQ(got->quality, c.steps[i].levels->quality);
    }
  }
}

// Message payloads as the core link carries them.
std::string u32s(std::initializer_list<uint32_t> values) {
  // Writes each value low byte first, whatever the byte order of the machine running the test:
  // 1000 becomes E8 03 00 00. Negative numbers are passed as their unsigned 32-bit pattern.
  std::string bytes;
  for (uint32_t v : values) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// One interface record of message 38 takes 23 bytes: five 32-bit values followed by three flag
// bytes. The MAC address goes as two words, low word first, so its first byte on display is the
// lowest byte of the number.
std::string ifcRecord(uint32_t address, uint32_t netmask, uint32_t gateway, uint64_t mac,
                      uint8_t dhcp, uint8_t configured, uint8_t link) {
  std::string bytes = u32s(
      {address, netmask, gateway, static_cast<uint32_t>(mac), static_cast<uint32_t>(mac >> 32)});
  bytes += static_cast<char>(dhcp);
  bytes += static_cast<char>(configured);
  bytes += static_cast<char>(link);
  return bytes;
}

// The MAC address 0A.0B.0C.0D.0E.0F with another vendor prefix, and one of the maker's.
constexpr uint64_t kForeignMac = 0x0F0E0D0C0B0AULL;
// The vendor prefix is stored with its first byte on top, while the MAC number has its first byte
// at the bottom, so the three bytes are swapped end for end. A prefix 0x0A0B0C would become
// 0x0C0B0A in the low 24 bits. The other three bytes are then 11, 22 and 33 in display order.
uint64_t makerMac() {
  const uint32_t p = kMakerOuis[0];
  return ((p >> 16) & 0xFF) | ((p >> 8) & 0xFF) << 8 | (uint64_t{p} & 0xFF) << 16 |
         uint64_t{0x332211} << 24;
}

// Runs the real panel, desktop and dispatcher together. A test feeds a payload through send(),
// which takes the same path as a core message, or calls the status window directly, and then reads
// the controls back through read_. Time passes for widgets only when a test calls host_.advance().
class StatusWindow : public ::testing::Test {
 protected:
  // The desktop and its status window exist only after buildUi(), so the pointers and the reader
  // are taken after it, and the client is attached last. If the panel fails to open, the fatal
  // check keeps the test body from running with null pointers.
  void SetUp() override {
    log_.setLogMode(0);
    panel_ = std::make_unique<UIfrontpanel>(&log_, [] { return int64_t{0}; });
    ASSERT_EQ(panel_->open(0), 0);
    panel_->buildUi();
    d_ = panel_->desktop();
    s_ = d_->status;
    read_ = R7statusTestReader(s_);
    client_ = std::make_unique<UIclient>(&log_);
    client_->attach(panel_.get());
  }
  // The client was attached to the panel by raw pointer, so it goes first. Both go before the log
  // and the timer host, which are members and outlive TearDown.
  void TearDown() override {
    client_.reset();
    panel_.reset();
  }
  // One message to the dispatcher.
  void send(uint32_t code, const std::string& payload) {
    QNTudpcommMsg message(0, 4096);
    message.setPayload(payload.data(), static_cast<int>(payload.size()));
    // The time is raised before the call, so the first message gets 1001 and no two messages of a
    // test share a time.
    client_->handle(code, message, ++now_);
  }
  // The payload is three 32-bit values and a single zero byte, 13 bytes in all. The zero byte is
  // added as a string of length one, since a plain literal would be taken as empty.
  void callState(int32_t state, uint32_t protocol = 0) {
    send(ipd_core_call, u32s({static_cast<uint32_t>(state), protocol, 16}) + std::string(1, '\0'));
  }
  std::string text(const WICcInfo1* info) const { return info->text().text(); }
  // The log is silent from SetUp on, so it must be switched on here for lines to reach stdout.
  // GoogleTest allows one stdout capture at a time, so a test that calls this has to end it with
  // GetCapturedStdout() before it checks the lines.
  void startCapture() {
    log_.setLogMode(1);
    ::testing::internal::CaptureStdout();
  }
  // The lines since startCapture that hold text.
  static int countIn(const std::string& out, const std::string& text) {
    // This counts occurrences, which equals the number of lines as long as the text stands at most
    // once in a line. The search goes on one character after each hit.
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }

  qntest::UnitRoot root_;
  uitest::ManualTimerHost host_;
  IPClogger log_{"UI"};
  std::unique_ptr<UIfrontpanel> panel_;
  std::unique_ptr<UIclient> client_;
  // d_ and s_ point into the desktop that panel_ owns. They are valid from buildUi() until
  // TearDown resets the panel.
  R7desktop* d_ = nullptr;
  R7status* s_ = nullptr;
  R7statusTestReader read_;
  int64_t now_ = 1000;
};

// Pins the state before any message arrives. The start texts matter to other tests: "status" in
// the state line, for example, shows that no interface record has been written yet, and
// FF.FF.FF.FF.FF.FF differs from the zero address that an empty record gives.
TEST_F(StatusWindow, EightPagesAndTheStartTexts) {
  EXPECT_EQ(s_->id, 2);
  EXPECT_EQ(s_->pageCount(), 8);
  EXPECT_EQ(s_->defaultId, 6);
  EXPECT_EQ(s_->page(0)->controls.count(), 17);
  EXPECT_EQ(s_->page(1)->controls.count(), 23);
  EXPECT_EQ(s_->page(2)->controls.count(), 7);  // the AES/EBU board
  // Pages 3 to 6 belong to the four interfaces and are built alike, one set of seven controls
  // each.
  for (int p = 3; p <= 6; ++p) EXPECT_EQ(s_->page(p)->controls.count(), 7) << p;
  EXPECT_EQ(s_->page(7)->controls.count(), 4);
  EXPECT_EQ(text(read_.statusInfo1()), "Idle");
  EXPECT_EQ(text(read_.aesInfo()), "none");
  EXPECT_EQ(text(read_.natInfo()), "None");
  EXPECT_EQ(text(read_.serialInfo()), "None");
  EXPECT_EQ(text(read_.titleInfo(2)), "Wifi/WLAN");
  EXPECT_EQ(text(read_.stateInfo(0)), "status");
  EXPECT_EQ(text(read_.macInfo(3)), "FF.FF.FF.FF.FF.FF");
  EXPECT_EQ(text(read_.ipv6Info(1)), "none");
  EXPECT_EQ(text(read_.nameInfo()), "unknown");
  EXPECT_EQ(text(read_.versionInfo()), "unknown");
  EXPECT_EQ(text(read_.serialNumberInfo()), "");
  EXPECT_EQ(read_.streamingIfc(), 0);
  // Positions and sizes of a few controls of every kind.
  const struct {
    const WICctrlBase* control;
    int32_t x, y, w, h;
  } places[] = {
      {read_.xmtRight(), 20, 9, 89, 10},          {read_.rcvLeft(), 136, 0, 89, 10},
      {read_.connectIndicator(), 0, 21, 76, 21},  {read_.clockLed(), 183, 32, 64, 10},
      {read_.rcvQuality(), 128, 53, 60, 10},      {read_.gpioOut(7), 226, 54, 23, 10},
      {read_.statusInfo2(), 0, 16, 170, 15},      {read_.aesInfo(), 171, 16, 78, 15},
      {read_.rcvCoding(), 125, 32, 124, 15},      {read_.ipv6Info(2), 0, 48, 249, 15},
      {read_.serialNumberInfo(), 0, 48, 124, 15},
  };
  for (const auto& p : places) {
    // The trace packs the position into one number so that a failure names its control: the clock
    // LED at 183, 32 shows as 183032.
    SCOPED_TRACE(p.x * 1000 + p.y);
    EXPECT_EQ(p.control->x, p.x);
    EXPECT_EQ(p.control->y, p.y);
    EXPECT_EQ(p.control->width, p.w);
    EXPECT_EQ(p.control->height, p.h);
  }
}

TEST_F(StatusWindow, IconSheetHasThreeCellsLeftOfTheMeters) {
  ASSERT_EQ(std::memcmp(kStatusIconSheet, "BM", 2), 0);
  // Bitmap header fields are little-endian, so the bytes are gathered from the highest address
  // down. This also avoids an unaligned read from the byte array.
  auto u32at = [](int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | kStatusIconSheet[at + i];
    return v;
  };
  // The size follows from the fields below: 54 bytes of headers, 256 palette entries of 4 bytes,
  // and 19 rows of 55 pixels padded to 56 bytes. That is 54 + 1024 + 1064 = 2142. A new icon size
  // or palette changes this figure too.
  EXPECT_EQ(u32at(2), 2142u);          // file size
  EXPECT_EQ(u32at(18), 55u);           // width
  EXPECT_EQ(u32at(22), 19u);           // height
  EXPECT_EQ(kStatusIconSheet[28], 8);  // bits per pixel
  EXPECT_EQ(u32at(30), 0u);            // uncompressed
  EXPECT_EQ(u32at(46), 256u);          // palette entries
  EXPECT_EQ(read_.iconSheet().width(), 55);
  EXPECT_EQ(read_.iconSheet().height(), 19);
  for (const WICcPicshow* icon : {read_.sourceIcon(), read_.sourceIcon1()}) {
    const QNTmultipic& sheet = icon->sheet();
    ASSERT_EQ(sheet.columnCount(), 3);
    ASSERT_EQ(sheet.rowCount(), 1);
    // Each cell must be exactly as wide as its control, otherwise an icon would be cut off or show
    // part of its neighbour.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(sheet.columnWidth(c), icon->width) << c;
    EXPECT_EQ(sheet.rowHeight(0), icon->height);
    EXPECT_EQ(icon->currentCell(), R7status::kCellAnalog);
    EXPECT_EQ(icon->x, 0);
    EXPECT_EQ(icon->y, 1);
    // The icon has to end before the left edge of the transmit meters and must not reach below the
    // lower of them.
    EXPECT_LE(icon->x + icon->width, read_.xmtLeft()->x);
    EXPECT_LE(icon->y + icon->height, read_.xmtRight()->y + read_.xmtRight()->height);
  }
  // The three icons differ.
  const QNTmultipic& sheet = read_.sourceIcon()->sheet();
  // Collects the pixels of one cell, leaving out row 0 of the sheet. The end of a cell is the
  // start of the next one, so columnStart() is also asked for index 3, one past the last cell.
  auto cellPixels = [&](int c) {
    std::vector<uint32_t> p;
    for (int y = 1; y < 19; ++y) {
      for (int x = sheet.columnStart(c); x < sheet.columnStart(c + 1); ++x)
        p.push_back(*read_.iconSheet().pixelAt(x, y));
    }
    return p;
  };
  EXPECT_NE(cellPixels(0), cellPixels(1));
  EXPECT_NE(cellPixels(1), cellPixels(2));
}

// The expected levels are linear from -400 at the bottom to 0 at the top: -200 gives 1 - 200/400 =
// 0.5. Values below the range, such as -600, stay at 0 and do not go negative. In both arrays the
// left channel comes first.
TEST_F(StatusWindow, LevelsFillBothPagesMeters) {
  const int32_t rcv[2] = {0, -200};
  const int32_t xmt[2] = {-400, -600};
  s_->setMeters(rcv, xmt);
  EXPECT_DOUBLE_EQ(read_.rcvLeft()->level(), 1.0);
  EXPECT_DOUBLE_EQ(read_.rcvLeft1()->level(), 1.0);
  EXPECT_DOUBLE_EQ(read_.rcvRight()->level(), 0.5);
  EXPECT_DOUBLE_EQ(read_.rcvRight1()->level(), 0.5);
  EXPECT_DOUBLE_EQ(read_.xmtLeft()->level(), 0.0);
  EXPECT_DOUBLE_EQ(read_.xmtLeft1()->level(), 0.0);
  EXPECT_DOUBLE_EQ(read_.xmtRight1()->level(), 0.0);
}

// States 4, 5 and 6 blink faster as the number rises, 11 is steady, and the others tried turn the
// indicator off. Only state 11 keeps the meters.
TEST_F(StatusWindow, CallStatesDriveTheConnectIndicatorAndTheQualityMeters) {
  const struct {
    int32_t state;
    int32_t indicator;
    int32_t period;
    bool metersKept;
  } cases[] = {
      {4, WICcIndic1::kOn, 1000, false}, {5, WICcIndic1::kOn, 750, false},
      {6, WICcIndic1::kOn, 500, false},  {11, WICcIndic1::kOn, 0, true},
      {12, WICcIndic1::kOff, 0, false},  {13, WICcIndic1::kOff, 0, false},
      {7, WICcIndic1::kOff, 0, false},   {99, WICcIndic1::kOff, 0, false},
  };
  // The meters are set to 0.5 before every state, so that a cleared meter and an untouched one can
  // be told apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    for (WICcMeter* m :
         {read_.farBuffer(), read_.xmtQuality(), read_.rcvBuffer(), read_.rcvQuality()})
      m->setLevel(0.5);
    s_->setCallState(c.state, 0);
    EXPECT_EQ(read_.connectIndicator()->state(), c.indicator);
    EXPECT_EQ(read_.connectIndicator()->blinkPeriod(), c.period);
    for (WICcMeter* m :
         {read_.farBuffer(), read_.xmtQuality(), read_.rcvBuffer(), read_.rcvQuality()})
      EXPECT_DOUBLE_EQ(m->level(), c.metersKept ? 0.5 : 0.0);
  }
  // The last state of the table, 99, has no text of its own. Only the part up to the comma is
  // compared because a time follows it.
  EXPECT_EQ(text(read_.statusInfo1()).substr(0, 10), "<unknown>,");
  // A SIP call: the far side's meters are inactive until the call ends.
  s_->setCallState(kConnected, 2);
  EXPECT_TRUE(read_.farBuffer()->inactive());
  EXPECT_TRUE(read_.xmtQuality()->inactive());
  EXPECT_FALSE(read_.rcvBuffer()->inactive());
  // A new state with protocol 0 in mid-call does not bring the far side's meters back. Only the
  // idle state after it does.
  s_->setCallState(5, 0);
  EXPECT_TRUE(read_.farBuffer()->inactive());
  s_->setCallState(kIdle, 0);
  EXPECT_FALSE(read_.farBuffer()->inactive());
  EXPECT_FALSE(read_.xmtQuality()->inactive());
}

TEST_F(StatusWindow, QualityRecordsOnlyInACallAndAcrossCalls) {
  // Value n of the message stands at index n - 1 here. Value 6, the 1000, is the time base and
  // arrives in values[0] of the record, as the check after the second send shows.
  const std::string first = u32s({0, 0, 0, 0, 0, 1000, 0, 0});
  // Outside a call nothing changes, not even the tracker.
  send(ipd_tel_qualityData, first);
  EXPECT_EQ(read_.telephonyQuality().last().received, 0u);
  callState(kConnected);
  send(ipd_tel_qualityData, first);
  EXPECT_DOUBLE_EQ(read_.farBuffer()->level(), 0.0);
  EXPECT_EQ(read_.telephonyQuality().last().values[0], 1000u);
  // Values 1..8 of message 27: value 2 up by 10 in 100 units of value 6, value 3 at 14,
  // value 8 at 4.
  send(ipd_tel_qualityData, u32s({0, 10, 14, 0, 0, 1100, 0, 4}));
  EXPECT_DOUBLE_EQ(read_.farBuffer()->level(), 0.5);
  EXPECT_DOUBLE_EQ(read_.xmtQuality()->level(), 0.7);
  // Message 27 moves the far buffer and transmit quality meters only. The receive meters wait for
  // message 34, which has its own reference record.
  EXPECT_DOUBLE_EQ(read_.rcvBuffer()->level(), 0.0);
  // The next call is compared with the last record of this one.
  callState(kIdle);
  callState(kConnected);
  // Against the last record of the previous call the time base rose by 100 and no counter moved,
  // so quality is 1. Values 3 and 8 are both 14, so the buffer is full. A tracker reset between
  // calls would have shown zero here, as for a first record.
  send(ipd_tel_qualityData, u32s({0, 10, 14, 0, 0, 1200, 0, 14}));
  EXPECT_DOUBLE_EQ(read_.farBuffer()->level(), 1.0);
  EXPECT_DOUBLE_EQ(read_.xmtQuality()->level(), 1.0);
  // Message 34 feeds the receive meters and the receive rate (value 9).
  send(ipd_codec_qualityData, u32s({0, 0, 0, 0, 0, 50, 0, 0, 48000}));
  // Value 3 is 2 and value 8 is 0, so the buffer is 1 - 2/20 = 0.9. The ninth value replaces the
  // earlier rate of 48000.
  send(ipd_codec_qualityData, u32s({0, 0, 2, 0, 0, 150, 0, 0, 44100}));
  EXPECT_DOUBLE_EQ(read_.rcvBuffer()->level(), 0.9);
  EXPECT_DOUBLE_EQ(read_.rcvQuality()->level(), 1.0);
  EXPECT_EQ(read_.receiveRate(), 44100);
}

// The first value of a mode message picks the coding name. On the transmit side the number after
// it is the message's fourth value, read as signed. On the receive side it is the rate last taken
// from message 34, so the 99 and the 7 sent below do not appear.
TEST_F(StatusWindow, CodingTexts) {
  // Message 29 before any message 34: the rate is 0.
  send(ipd_codec_modeStatus2, u32s({3, 0, 0, 0}));
  EXPECT_EQ(text(read_.rcvCoding()), "AAC-LD 0");
  const struct {
    uint32_t code;
    std::string payload;
    const char* xmt;
    const char* rcv;
  } cases[] = {
      {ipd_codec_modeStatus, u32s({0, 1, 2, 128}), "AAC-ELD 128", "AAC-LD 0"},
      {ipd_codec_modeStatus, u32s({14, 0, 0, 64}), "<unknown> 64", "AAC-LD 0"},
      {ipd_codec_modeStatus, u32s({13, 0, 0, 0xFFFFFFFFu}), "Enh-APTX -1", "AAC-LD 0"},
      {ipd_codec_modeStatus2, u32s({12, 0, 0, 99}), "Enh-APTX -1", "Layer-2 0"},
      {ipd_codec_modeStatus2, u32s({0xFFFFFFFFu, 0, 0, 0}), "Enh-APTX -1", "<unknown> 0"},
  };
  // The cases build on each other. Both texts are checked after every message, so a message that
  // overwrote the other direction would be noticed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xmt);
    send(c.code, c.payload);
    EXPECT_EQ(text(read_.xmtCoding()), c.xmt);
    EXPECT_EQ(text(read_.rcvCoding()), c.rcv);
  }
  // The receive rate of message 34 in a call.
  callState(kConnected);
  send(ipd_codec_qualityData, u32s({0, 0, 0, 0, 0, 50, 0, 0, 48000}));
  send(ipd_codec_modeStatus2, u32s({6, 0, 0, 7}));
  EXPECT_EQ(text(read_.rcvCoding()), "G722 48000");
}

// Lock is shown at once, while its loss has to last 500 ms. The timer host is moved by hand, so
// the limits can be tested to the millisecond.
TEST_F(StatusWindow, DecoderLockOnAtOnceOffAfterHalfASecond) {
  startCapture();
  send(ipd_codec_decoderLock, u32s({1, 0}));
  EXPECT_EQ(read_.lockIndicator()->state(), WICcIndic1::kOn);
  send(ipd_codec_decoderLock, u32s({1, 0}));
  // A drop-out shorter than 500 ms leaves it on, and logs nothing.
  send(ipd_codec_decoderLock, u32s({0, 0}));
  host_.advance(499);
  EXPECT_EQ(read_.lockIndicator()->state(), WICcIndic1::kOn);
  // Lock returning at 499 ms must cancel the pending switch-off. If it did not, the long advance
  // that follows would turn the indicator off.
  send(ipd_codec_decoderLock, u32s({1, 0}));
  host_.advance(1000);
  EXPECT_EQ(read_.lockIndicator()->state(), WICcIndic1::kOn);
  // Each report without lock starts the 500 ms again.
  send(ipd_codec_decoderLock, u32s({0, 0}));
  host_.advance(300);
  send(ipd_codec_decoderLock, u32s({0, 0}));
  // Now 600 ms have passed since the first report without lock but only 300 since the second. The
  // indicator goes off 200 ms later, at 500 ms after the second.
  host_.advance(300);
  EXPECT_EQ(read_.lockIndicator()->state(), WICcIndic1::kOn);
  host_.advance(200);
  EXPECT_EQ(read_.lockIndicator()->state(), WICcIndic1::kOff);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Lock was reported three times, but only the first report changed the indicator, so there is
  // one line. The short drop-out adds none.
  EXPECT_EQ(countIn(out, "Declock on"), 1) << out;
  EXPECT_EQ(countIn(out, "Declock off"), 1) << out;
}

// Of the codes tried, 200, 204 and 209 light the indicator while 199 and 503 do not. The log
// starts from -1 and writes a line per change of code, even when the indicator stays as it was
// (200 to 209). The repeated 503 writes none, which leaves five lines for six messages.
TEST_F(StatusWindow, SipIndicatorAndItsLogLine) {
  startCapture();
  const struct {
    uint32_t code;
    bool on;
  } steps[] = {{200, true}, {209, true}, {503, false}, {503, false}, {199, false}, {204, true}};
  for (const auto& step : steps) {
    send(ipd_sip_regStatus, u32s({step.code}));
    EXPECT_EQ(read_.sipIndicator()->state() == WICcIndic1::kOn, step.on) << step.code;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(countIn(out, "SIP status change: -1 -> 200"), 1) << out;
  EXPECT_EQ(countIn(out, "SIP status change: 209 -> 503"), 1) << out;
  EXPECT_EQ(countIn(out, "SIP status change: 503 -> 199"), 1) << out;
  EXPECT_EQ(countIn(out, "SIP status change: "), 5) << out;
}

TEST_F(StatusWindow, NatTypesSerialDeviceAndPeer) {
  const struct {
    uint32_t type;
    const char* text;
  } nat[] = {{0, "None"},          {1, "No 2nd IP"},       {2, "Full cone"},
             {3, "IP restricted"}, {4, "Port restricted"}, {5, "Symmetric 1"},
             {6, "Symmetric 2"},   {7, "Unknown"},         {0xFFFFFFFFu, "Unknown"}};
  for (const auto& c : nat) {
    send(ipd_tel_natType, u32s({c.type}));
    EXPECT_EQ(text(read_.natInfo()), c.text) << c.type;
  }
  // All bits set, which is -1 as a signed number, means no device. Both 0 and 1 count as
  // installed.
  const struct {
    uint32_t state;
    const char* text;
  } serial[] = {{1, "Installed"}, {0xFFFFFFFFu, "None"}, {0, "Installed"}};
  for (const auto& c : serial) {
    // The length 8 keeps the closing zero byte of the device name in the payload. Without it the
    // string would stop after the seven visible characters.
    send(ipd_rs232_control, u32s({5, c.state}) + std::string("ttyUSB0\0", 8));
    EXPECT_EQ(text(read_.serialInfo()), c.text) << c.state;
  }
  // Another sub-code changes nothing.
  send(ipd_rs232_control, u32s({4, 0xFFFFFFFFu}));
  EXPECT_EQ(text(read_.serialInfo()), "Installed");
  d_->setPeerName("studio-b");
  EXPECT_EQ(text(read_.peerInfo1()), "studio-b");
  EXPECT_EQ(text(read_.peerInfo2()), "studio-b");
}

TEST_F(StatusWindow, GpioBitsInTheDispatchersSwappedOrder) {
  // Message 116: u32 p (the outputs), u32 q (the inputs).
  send(ipd_hw_ppStatus, u32s({0x02, 0x81}));
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(read_.gpioIn(k)->state() == WICcIndic1::kOn, k == 0 || k == 7);
    EXPECT_EQ(read_.gpioOut(k)->state() == WICcIndic1::kOn, k == 1);
    EXPECT_EQ(read_.gpioIn(k)->blinkPeriod(), 0);
  }
}

TEST_F(StatusWindow, SourceIconsAndTheClockLed) {
  s_->setTLclock(2);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  // Icon and label follow separate rules. Sources 2, 4 and 5 share cell 1, but only 2 and 4 make
  // the LED show the AES lock. The table ends with source 5, so the LED shows the TL clock in the
  // steps after it.
  const struct {
    uint32_t source;
    int32_t cell;
    const char* label;
  } sources[] = {{0, 2, "TL Sync"}, {1, 0, "TL Sync"},  {2, 1, "AES Lock"},
                 {3, 0, "TL Sync"}, {4, 1, "AES Lock"}, {5, 1, "TL Sync"}};
  for (const auto& c : sources) {
    SCOPED_TRACE(c.source);
    send(ipd_codec_clockSync, u32s({c.source}));
    EXPECT_EQ(read_.sourceIcon()->currentCell(), c.cell);
    EXPECT_EQ(read_.sourceIcon1()->currentCell(), c.cell);
    EXPECT_EQ(std::string(read_.clockLed()->look().label.text()), c.label);
  }
  // The TL clock's patterns while the LED shows it.
  s_->setTLclock(1);
  // Three flashes of 500 ms are over after 1500 ms, and the LED then stays lit.
  EXPECT_EQ(read_.clockLed()->flashPeriod(), 500);
  EXPECT_EQ(read_.clockLed()->flashCount(), 3);
  host_.advance(1500);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  s_->setTLclock(0);
  EXPECT_EQ(read_.clockLed()->level(), 0);
  EXPECT_FALSE(read_.tlClockGood());
  s_->setTLclock(2);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  // AES/EBU: the LED follows the input lock, the TL clock is only remembered.
  s_->setSource(2);
  // The LED is dark at once although the TL clock was good, because no AES report has come yet and
  // the lock counts as missing.
  EXPECT_EQ(read_.clockLed()->level(), 0);
  AESinfo info;
  info.lock = 1;
  info.sampleRate = info.rateIndex = 48000;
  info.lockChanges = 3;
  s_->setAesInfo(info);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  s_->setTLclock(0);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  // Locked again after losing the lock between two reports: five flashes, ending on.
  info.lockChanges = 5;
  s_->setAesInfo(info);
  EXPECT_EQ(read_.clockLed()->flashCount(), 5);
  EXPECT_EQ(read_.clockLed()->flashPeriod(), 500);
  host_.advance(2500);
  EXPECT_EQ(read_.clockLed()->level(), 15);
  info.lock = 0;
  s_->setAesInfo(info);
  EXPECT_EQ(read_.clockLed()->level(), 0);
  // Here the counter moves while the lock is missing, and the LED must be dark once the 2500 ms
  // are over.
  info.lockChanges = 6;
  s_->setAesInfo(info);
  EXPECT_EQ(read_.clockLed()->flashCount(), 5);
  host_.advance(2500);
  EXPECT_EQ(read_.clockLed()->level(), 0);
  // Back to TL: the last TL clock state.
  s_->setSource(1);
  EXPECT_EQ(std::string(read_.clockLed()->look().label.text()), "TL Sync");
  // The TL state 0 was set while the LED showed the AES lock. It was kept without being drawn, and
  // it takes effect now.
  EXPECT_EQ(read_.clockLed()->level(), 0);
}

TEST_F(StatusWindow, AesInputTexts) {
  const struct {
    uint8_t lock;
    uint32_t real;
    uint32_t indicated;
    const char* text;
  } cases[] = {{0, 48000, 48000, "none"}, {1, 48000, 44100, "48?"}, {1, 44100, 44100, "44.1"},
               {1, 32000, 32000, "32"},   {1, 48000, 48000, "48"},  {1, 96000, 96000, "??"},
               {1, 96000, 0, "???"},      {1, 32000, 48000, "32?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The payload is the lock byte, one zero byte and three 32-bit values, 14 bytes without
    // padding.
    std::string payload;
    payload += static_cast<char>(c.lock);
    payload += '\0';
    payload += u32s({c.real, c.indicated, 0});
    send(ipd_codec_aesInfo, payload);
    EXPECT_EQ(text(read_.aesInfo()), c.text);
  }
}

TEST_F(StatusWindow, WithoutAesHardwareThereIsNoAesInput) {
  // The window is built on a model of its own, with no AES hardware and no panel. The model is
  // declared first because the window keeps using it and must be destroyed before it.
  R7sysifc model(&log_, false, nullptr);
  R7status status(&model);
  const R7statusTestReader read(status);
  EXPECT_EQ(read.aesInfo(), nullptr);
  EXPECT_EQ(status.page(2)->controls.count(), 6);
  // With no AES field beside it the second status line takes the full 249 pixels. With the field
  // it has 170, and the field runs from 171 to 249.
  EXPECT_EQ(read.statusInfo2()->width, 249);
  AESinfo info;
  info.lock = 1;
  // Source 4 would make the LED follow the AES lock, but the report of a lock is dropped on this
  // model, so the remembered lock stays 0 and the LED dark.
  status.setSource(4);
  status.setAesInfo(info);
  EXPECT_EQ(read.lastAesLock(), 0);
  EXPECT_EQ(read.clockLed()->level(), 0);
  // Without a panel link the hardware line has zero link bytes.
  EXPECT_EQ(text(read.hardwareInfo()).substr(8), "02/01/00/00 hex");
}

TEST_F(StatusWindow, FocusShowsTheDefaultStatusPage) {
  s_->showPage(1);
  d_->system->defaultStatusPage->setSelection(0);  // "Last Shown"
  EXPECT_TRUE(s_->setFocus(true));
  EXPECT_EQ(s_->currentPage, 1);
  for (int line = 1; line <= 8; ++line) {
    d_->system->defaultStatusPage->setSelection(line);
    EXPECT_TRUE(s_->setFocus(true));
    EXPECT_EQ(s_->currentPage, line - 1) << line;
    s_->showPage(line == 1 ? 2 : 0);
    EXPECT_TRUE(s_->setFocus(false));
    EXPECT_NE(s_->currentPage, line - 1) << line;
  }
}

TEST_F(StatusWindow, CallStatusLocalTimeAgreesWithPython) {
  const int64_t utcUs = 1766900000'123456LL;  // 2025-12-28 05:33:20 UTC
  // The clock gives microseconds since 1970 in UTC. The zone offset in minutes is added by the
  // window, not by the clock.
  read_.clock() = [utcUs] { return utcUs; };
  // The -570 minutes cross midnight: 05:33:20 on the 28th becomes 20:03:20 on the 27th, so the day
  // has to follow the zone as well.
  for (int32_t zone : {60, -570, 0}) {
    SCOPED_TRACE(zone);
    ASSERT_TRUE(d_->system->timeZone->selectValue(zone));
    callState(kConnected);
    int status = -1;
    // Python adds the offset as plain arithmetic on a date without a zone, so the time zone of the
    // machine running the test plays no part.
    const std::string expected = qntest::commandOutput(
        {"python3", "-c",
         "import datetime\n"
         "t = datetime.datetime(1970, 1, 1) + datetime.timedelta(microseconds=" +
             std::to_string(utcUs) + ", minutes=" + std::to_string(zone) +
             ")\nprint(t.strftime('Connected, %d-%H:%M:%S'), end='')"},
        &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text(read_.statusInfo1()), expected);
    EXPECT_EQ(text(read_.statusInfo2()), expected);
  }
  EXPECT_EQ(std::string(R7status::statusText(13, 0).text()), "Incoming call, 01-00:00:00");
  // A time just before 1970 must round down to the previous second, the last one of December 31.
  // Rounding toward zero would give 01-00:00:00.
  EXPECT_EQ(std::string(R7status::statusText(4, -1).text()), "Call request accepted, 31-23:59:59");
}

// The first state of a start can come before the time zone: once the zone arrives, the
// texts show that state's time under it; a later zone change rewrites them the same way,
// and with the zone unchanged nothing is written again.
TEST_F(StatusWindow, CallStatusTimeFollowsAZoneThatComesAfterTheState) {
  const int64_t utcUs = 1766900000'123456LL;  // 2025-12-28 05:33:20 UTC
  int64_t now = utcUs;
  // Captured by reference so that the test can move the clock on after the state has been stamped.
  read_.clock() = [&now] { return now; };
  ASSERT_TRUE(d_->system->timeZone->selectValue(0));
  callState(kIdle);
  EXPECT_EQ(text(read_.statusInfo1()), "Idle, 28-05:33:20");
  // The clock goes on; the stamp keeps the state's time.
  now += 7'000'000;
  struct ZoneCase {
    int32_t minutes;
    const char* shown;
  };
  for (const ZoneCase c :
       {ZoneCase{-300, "Idle, 28-00:33:20"}, ZoneCase{345, "Idle, 28-11:18:20"}}) {
    SCOPED_TRACE(c.minutes);
    // The zone as the core's variable message brings it.
    send(ipd_core_sysvarUpdate,
         u32s({static_cast<uint32_t>(QNNsysvar::TIMEZONE), 'l', static_cast<uint32_t>(c.minutes)}));
    EXPECT_EQ(d_->system->timeZone->selectedValue(), c.minutes);
    EXPECT_EQ(text(read_.statusInfo1()), c.shown);
    EXPECT_EQ(text(read_.statusInfo2()), c.shown);
  }
  // A marker text that the window would never write itself. It survives only if the repeated zone
  // causes no rewrite.
  read_.statusInfo1()->setText("kept");
  send(ipd_core_sysvarUpdate, u32s({static_cast<uint32_t>(QNNsysvar::TIMEZONE), 'l', 345}));
  EXPECT_EQ(text(read_.statusInfo1()), "kept");
}

// Message 38 with the LAN and WAN records; Wifi/WLAN and EVDO/UMTS without link.
std::string interfaces(const std::string& lan, const std::string& wan) {
  return lan + wan + ifcRecord(0, 0, 0, 0, 1, 0, 0) + ifcRecord(0, 0, 0, 0, 0, 0, 0);
}

constexpr uint32_t kLanAddress = 0xC0A80114;  // 192.168.1.20
constexpr uint32_t kMask24 = 0xFFFFFF00;
constexpr uint32_t kLanGateway = 0xC0A80101;

// Follows the order of the state texts: without link it is "No cable", or "Not present" on the
// last two pages. With link but no configuration the DHCP flag chooses between "No DHCP yet" and
// "Configuring...". Once configured, the gateway decides.
TEST_F(StatusWindow, InterfacePagesFromMessage38) {
  const std::string lan = ifcRecord(kLanAddress, kMask24, kLanGateway, 0x5E4D3C2B1A00ULL, 1, 1, 1);
  const std::string wan = ifcRecord(0x0A000002, 0xFF000000, 0x0A000001, 0, 0, 1, 0);
  send(ipd_net_ifcStatus, interfaces(lan, wan));
  EXPECT_TRUE(read_.recordsValid());
  EXPECT_EQ(text(read_.titleInfo(0)), "LAN - DHCP");
  EXPECT_EQ(text(read_.stateInfo(0)), "UP & RUNNING");
  EXPECT_EQ(text(read_.addressInfo(0)), "192.168.1.20");
  EXPECT_EQ(text(read_.netmaskInfo(0)), "255.255.255.0");
  EXPECT_EQ(text(read_.gatewayInfo(0)), "192.168.1.1");
  EXPECT_EQ(text(read_.macInfo(0)), "00.1A.2B.3C.4D.5E");
  EXPECT_EQ(read_.lanIndicator()->state(), WICcIndic1::kOn);
  EXPECT_EQ(text(read_.titleInfo(1)), "WAN - Static");
  EXPECT_EQ(text(read_.stateInfo(1)), "No cable");
  EXPECT_EQ(text(read_.addressInfo(1)), "10.0.0.2");
  EXPECT_EQ(read_.wanIndicator()->state(), WICcIndic1::kOff);
  EXPECT_EQ(text(read_.titleInfo(2)), "Wifi/WLAN");
  EXPECT_EQ(text(read_.stateInfo(2)), "Not present");
  EXPECT_EQ(text(read_.stateInfo(3)), "Not present");
  EXPECT_EQ(text(read_.macInfo(3)), "00.00.00.00.00.00");
  EXPECT_EQ(text(read_.addressInfo(3)), "0.0.0.0");
  // Later messages rewrite every text.
  send(ipd_net_ifcStatus,
       interfaces(ifcRecord(kLanAddress, kMask24, kLanGateway, 0, 0, 0, 1), wan));
  EXPECT_EQ(text(read_.titleInfo(0)), "LAN - Static");
  EXPECT_EQ(text(read_.stateInfo(0)), "Configuring...");
  send(ipd_net_ifcStatus,
       interfaces(ifcRecord(kLanAddress, kMask24, kLanGateway, 0, 1, 0, 1), wan));
  EXPECT_EQ(text(read_.stateInfo(0)), "No DHCP yet");
  send(ipd_net_ifcStatus, interfaces(ifcRecord(kLanAddress, kMask24, 0x0A000001, 0, 1, 1, 1), wan));
  EXPECT_EQ(text(read_.stateInfo(0)), "GW unreachable!");
}

// A gateway of zero is reported as a fault only when a server is configured that might need one.
TEST_F(StatusWindow, MissingGatewayByTheServerSettings) {
  const std::string lan = ifcRecord(kLanAddress, kMask24, 0, 0, 1, 1, 1);
  // Neither a directory server nor a SIP registrar.
  bool noServer = true;
  read_.noServerConfigured() = [&noServer] { return noServer; };
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(text(read_.stateInfo(0)), "UP & RUNNING");
  noServer = false;
  // The texts are worked out again from the records kept from the last message, so a changed
  // setting shows without a new message 38.
  s_->updateNetworkTexts();
  EXPECT_EQ(text(read_.stateInfo(0)), "No Gateway!");
  noServer = true;
  s_->updateNetworkTexts();
  EXPECT_EQ(text(read_.stateInfo(0)), "UP & RUNNING");
}

// Before the first message 38 there are no records to work from, so the call must leave the start
// texts alone.
TEST_F(StatusWindow, NetworkTextsWaitForTheFirstRecords) {
  s_->updateNetworkTexts();
  EXPECT_EQ(text(read_.stateInfo(0)), "status");
  EXPECT_EQ(text(read_.titleInfo(1)), "WAN");
}

TEST_F(StatusWindow, WanVendorTestOncePerRun) {
  // The LAN record carries a foreign vendor prefix too, yet no popup comes up for it. Only the WAN
  // address is tested.
  const std::string lan = ifcRecord(kLanAddress, kMask24, kLanGateway, kForeignMac, 1, 1, 1);
  // A zero WAN address defers the test.
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, 0, 0, 0, 0)));
  EXPECT_FALSE(read_.wanVendorTestMade());
  EXPECT_NE(d_->topWindow(), d_->popup);
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, kForeignMac, 0, 0, 0)));
  EXPECT_TRUE(read_.wanVendorTestMade());
  EXPECT_EQ(d_->topWindow(), d_->popup);
  EXPECT_EQ(std::string(d_->popup->text().text()),
            "The WAN interface MAC address is not configured. Please contact Varkon support!");
  d_->popup->dismiss(0);
  ASSERT_NE(d_->topWindow(), d_->popup);
  // Another foreign address after the popup was dismissed. The test has been made, so nothing is
  // shown again.
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, kForeignMac + 1, 0, 0, 0)));
  EXPECT_NE(d_->topWindow(), d_->popup);
}

TEST_F(StatusWindow, WanAddressOfTheMakerShowsNothing) {
  // The record has link but no configuration, and the WAN indicator lights all the same: it
  // follows the link flag.
  const std::string wan = ifcRecord(0, 0, 0, makerMac(), 0, 0, 1);
  send(ipd_net_ifcStatus, interfaces(ifcRecord(0, 0, 0, 0, 0, 0, 0), wan));
  EXPECT_TRUE(read_.wanVendorTestMade());
  EXPECT_NE(d_->topWindow(), d_->popup);
  EXPECT_EQ(read_.wanIndicator()->state(), WICcIndic1::kOn);
  // Checks the helper itself: if makerMac() had its bytes in the wrong order, the quiet result
  // above would not mean what it seems to.
  QNTmacAddr mac;
  mac.setU64(makerMac());
  EXPECT_TRUE(hasMakerOui(mac));
  EXPECT_FALSE(mac.matchesOui(0x0A0B0C));
}

TEST_F(StatusWindow, StreamingInterfaceHighlight) {
  // Finds the highlighted titles by drawing each one and sampling a single pixel near the top at
  // half width. The low four bits hold 12 on the light field. All four are looked at, so a
  // highlight left behind on the old interface is caught.
  auto highlighted = [this] {
    std::vector<int> which;
    for (int k = 0; k < R7status::kInterfaces; ++k) {
      // The title of the streaming interface is drawn on the light field.
      GRCdisplay canvas({124, 15});
      read_.titleInfo(k)->draw(canvas, {0, 0});
      if ((canvas.getPixel({62, 1}) & 0xF) == 12) which.push_back(k);
    }
    return which;
  };
  EXPECT_EQ(highlighted(), std::vector<int>{0});
  s_->setStreamingIfc(1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  s_->setStreamingIfc(1);
  EXPECT_EQ(highlighted(), std::vector<int>{1});
  // A value outside the four titles highlights none; a later valid one works again.
  s_->setStreamingIfc(7);
  EXPECT_EQ(highlighted(), std::vector<int>{});
  // An index out of range is stored as -1, so the next valid one counts as a change and is drawn.
  EXPECT_EQ(read_.streamingIfc(), -1);
  s_->setStreamingIfc(-3);
  EXPECT_EQ(highlighted(), std::vector<int>{});
  s_->setStreamingIfc(3);
  EXPECT_EQ(highlighted(), std::vector<int>{3});
}

// The first IPv6 address of a host interface as ip(8) lists it; empty when none.
std::string firstIp6(const std::string& device) {
  int status = -1;
  const std::string json =
      qntest::commandOutput({"ip", "-6", "-j", "addr", "show", "dev", device}, &status);
  const std::string script =
      "import json, sys\n"
      "a = [i['local'] for e in json.loads(sys.argv[1]) for i in e.get('addr_info', [])]\n"
      "print(a[0] if a else '', end='')";
  return qntest::commandOutput({"python3", "-c", script, json.empty() ? "[]" : json}, &status);
}

// The test makes eth0 and usb0 as the two ends of a veth pair. The LAN page must show the address
// of eth0 and the WAN page that of usb0. The other two pages have no device here.
TEST_F(StatusWindow, Ip6LinesOnceFromTheHostInterfaces) {
  QN_IN_PRIVATE_NETWORK();
  auto run = [](const std::vector<std::string>& argv) {
    int status = -1;
    const std::string said = qntest::commandOutput(argv, &status, {}, true);
    EXPECT_EQ(status, 0) << said;
  };
  run({"ip", "link", "add", "eth0", "type", "veth", "peer", "name", "usb0"});
  run({"ip", "link", "set", "eth0", "up"});
  run({"ip", "link", "set", "usb0", "up"});
  run({"ip", "-6", "addr", "add", "2001:db8::5/64", "dev", "eth0"});
  const std::string eth0 = firstIp6("eth0");
  // Without this check an empty expected address would make the comparisons below meaningless.
  ASSERT_FALSE(eth0.empty());
  const std::string lan = ifcRecord(kLanAddress, kMask24, kLanGateway, 0, 1, 1, 1);
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(text(read_.ipv6Info(0)), eth0);
  EXPECT_EQ(text(read_.ipv6Info(1)), firstIp6("usb0"));
  EXPECT_EQ(text(read_.ipv6Info(2)), "none");
  EXPECT_EQ(text(read_.ipv6Info(3)), "none");
  // Filled once: a later message keeps the lines.
  run({"ip", "-6", "addr", "flush", "dev", "eth0"});
  send(ipd_net_ifcStatus, interfaces(lan, ifcRecord(0, 0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(text(read_.ipv6Info(0)), eth0);
}

// The four bytes are board type, board version, controller and panel, each as two upper-case hex
// digits. Type 1 and 2 have names, and the others tried are "unknown".
TEST(StatusHardwareLine, BoardAndLinkBytes) {
  EXPECT_EQ(std::string(R7status::hardwareLine(2, 5, 0x10, 0x03).text()),
            "AES/EBU 02/05/10/03 hex");
  EXPECT_EQ(std::string(R7status::hardwareLine(1, 0xAB, 0x3D, 0x01).text()),
            "Analog 01/AB/3D/01 hex");
  EXPECT_EQ(std::string(R7status::hardwareLine(3, 0, 0, 0).text()), "unknown 03/00/00/00 hex");
  EXPECT_EQ(std::string(R7status::hardwareLine(0, 0, 0, 0).text()), "unknown 00/00/00/00 hex");
}

// The line the window builds from the simulated board and its panel link.
std::string builtHardwareLine(const platform::SimPanelConfig& board) {
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  // The board has to be set up before the panel is opened and the model is built, as both take
  // their values from it. The text is returned as a copy, since the window ends with this
  // function.
  platform::SimPanel::configure(board);
  IPClogger log("UI");
  log.setLogMode(0);
  CHfrontpanelR7 panel;
  (void)panel.open(0);  // a panel of an unknown controller still has its link
  R7sysifc model(&log, true, &panel);
  R7status status(&model);
  const R7statusTestReader read(status);
  return read.hardwareInfo()->text().text();
}

TEST(StatusHardwareLine, FromTheBoard) {
  platform::SimPanelConfig board;
  board.typeAtD000 = 2;
  // The two bases get different versions, 5 and 1, so the expected 05 shows which of them the line
  // takes its version from.
  board.versionAtD000 = 5;
  // The link is that of the CPLD at the second base.
  board.typeAt0A00 = 2;
  board.versionAt0A00 = 1;
  board.controllerId = 0x10;
  board.panelId = 0x03;
  EXPECT_EQ(builtHardwareLine(board), "AES/EBU 02/05/10/03 hex");
  board.faults = platform::SimPanel::kNoPortAccess;
  // With no port access, type and version read as zero. The 14 characters compared end after these
  // two bytes and leave the link bytes open.
  EXPECT_EQ(builtHardwareLine(board).substr(0, 14), "unknown 00/00/");
}

}  // namespace
