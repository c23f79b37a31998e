// IPv4 address entry: editing digit by digit over the dots, the commit check, cancel,
// clear, quick entry, the strict text form, and the look in each state.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcIPnum.h"
#include "widgets/WICkeyxlt.h"

namespace {

using wictest::kCodes;
using wictest::key;

constexpr uint32_t kTenDotOne = 0x0A000001;  // 10.0.0.1

class Reports : public WICipValueAgent {
 public:
  void valueChanged(WICctrlBase* /*control*/, const uint32_t* value, int setByProgram) override {
    seen.push_back(*value);
    EXPECT_EQ(0, setByProgram);
  }
  std::vector<uint32_t> seen;
};

class Address : public ::testing::Test {
 protected:
  void SetUp() override {
    ip.keyTranslator = &WICxltIPentry;
    ip.setAgent(&reports);
    ip.setValue(kTenDotOne);
    ip.setFocus(true);
  }
  std::string text() const { return ip.editText(); }

  Reports reports;
  WICcIPnumber2 ip;
};

TEST_F(Address, EditedDigitByDigit) {
  EXPECT_EQ("10.0.0.1", text());
  EXPECT_TRUE(key(ip, 14));
  EXPECT_EQ("010.000.000.001", text());
  EXPECT_EQ(0, ip.cursor());
  key(ip, 1);
  key(ip, 9);
  key(ip, 2);
  EXPECT_EQ("192.000.000.001", text());
  EXPECT_EQ(4, ip.cursor());
  EXPECT_EQ(kTenDotOne, ip.value());  // the digits count from the commit on
  key(ip, 14);
  EXPECT_EQ(0xC0000001u, ip.value());
  EXPECT_EQ("192.0.0.1", text());
  EXPECT_EQ(WICcIPnumBase::kFocused, ip.state());
  EXPECT_EQ(std::vector<uint32_t>{0xC0000001u}, reports.seen);
}

TEST_F(Address, HundredsRefuseThreeToNine) {
  key(ip, 14);
  for (int d = 3; d <= 9; ++d) {
    EXPECT_TRUE(key(ip, d));
    EXPECT_EQ("010.000.000.001", text());
    EXPECT_EQ(0, ip.cursor());
  }
  key(ip, 13);  // to the tens: any digit
  EXPECT_TRUE(key(ip, 9));
  EXPECT_EQ("090.000.000.001", text());
  EXPECT_EQ(2, ip.cursor());
}

TEST_F(Address, ACommitAboveTwoFiftyFiveFailsOnItsOctet) {
  key(ip, 14);
  key(ip, 2);
  key(ip, 5);
  key(ip, 6);
  ASSERT_EQ("256.000.000.001", text());
  EXPECT_TRUE(key(ip, 14));
  EXPECT_EQ(WICcIPnumBase::kEditing, ip.state());
  EXPECT_EQ(0, ip.cursor());
  EXPECT_TRUE(reports.seen.empty());
  key(ip, 13);
  EXPECT_EQ(1, ip.commitEdit());
  EXPECT_EQ(0, ip.cursor());
  EXPECT_EQ("256.000.000.001", text());
  // The second octet: the answer names it and the cursor goes to its first digit.
  key(ip, 1);
  key(ip, 13);
  key(ip, 13);
  ASSERT_EQ(4, ip.cursor());
  key(ip, 2);
  key(ip, 9);
  key(ip, 9);
  ASSERT_EQ("156.299.000.001", text());
  EXPECT_EQ(2, ip.commitEdit());
  EXPECT_EQ(4, ip.cursor());
  // Escape returns to the address from before.
  EXPECT_TRUE(key(ip, 15));
  EXPECT_EQ(kTenDotOne, ip.value());
  EXPECT_EQ("10.0.0.1", text());
  EXPECT_EQ(WICcIPnumBase::kFocused, ip.state());
  EXPECT_TRUE(reports.seen.empty());
  EXPECT_FALSE(key(ip, 15));
}

TEST_F(Address, CursorSkipsTheDots) {
  ip.keyTranslator = &kCodes;
  key(ip, 0);
  const struct {
    int code;
    int32_t cursor;
  } moves[] = {{4, 1}, {4, 2},  {4, 4},  {3, 2},  {3, 1},  {3, 0},
               {3, 0}, {6, 15}, {4, 15}, {3, 14}, {4, 15}, {5, 0}};
  for (const auto& m : moves) {
    EXPECT_TRUE(key(ip, m.code));
    EXPECT_EQ(m.cursor, ip.cursor()) << m.code;
  }
  key(ip, 6);
  EXPECT_FALSE(key(ip, 8 + 1));  // a digit after the last one
  key(ip, 3);
  EXPECT_TRUE(key(ip, 8 + 7));
  EXPECT_EQ("010.000.000.007", text());
  EXPECT_EQ(15, ip.cursor());
  // Knob and clear mean nothing outside editing.
  key(ip, 0);
  EXPECT_FALSE(key(ip, 3));
  EXPECT_FALSE(key(ip, 7));
}

TEST_F(Address, ClearGoesToZero) {
  ip.keyTranslator = &kCodes;
  key(ip, 0);
  key(ip, 8 + 1);
  EXPECT_TRUE(key(ip, 7));
  EXPECT_EQ("000.000.000.000", text());
  EXPECT_EQ(0u, ip.value());
  EXPECT_FALSE(key(ip, 7));  // already 0
  key(ip, 2);
  EXPECT_EQ(kTenDotOne, ip.value());
}

TEST_F(Address, QuickEntryModes) {
  // Off: a digit outside editing is the window's.
  EXPECT_FALSE(key(ip, 5));
  EXPECT_EQ(WICcIPnumBase::kFocused, ip.state());
  // Keep: the digit opens the entry on the address; it is not typed.
  ip.setQuickEntry(WICcIPnumBase::kQuickKeep);
  EXPECT_TRUE(key(ip, 5));
  EXPECT_EQ(WICcIPnumBase::kEditing, ip.state());
  EXPECT_EQ("010.000.000.001", text());
  EXPECT_EQ(0, ip.cursor());
  key(ip, 15);
  // Zero: editing starts from 0.0.0.0; a cancel returns to the address from before.
  ip.setQuickEntry(WICcIPnumBase::kQuickZero);
  EXPECT_TRUE(key(ip, 5));
  EXPECT_EQ("000.000.000.000", text());
  EXPECT_EQ(0u, ip.value());
  EXPECT_EQ(0, ip.cursor());
  key(ip, 15);
  EXPECT_EQ(kTenDotOne, ip.value());
  EXPECT_EQ("10.0.0.1", text());
  key(ip, 5);
  key(ip, 1);
  key(ip, 14);
  EXPECT_EQ(0x64000000u, ip.value());  // 100.0.0.0
  // Idle: nothing.
  ip.setFocus(false);
  EXPECT_FALSE(key(ip, 5));
}

TEST_F(Address, FocusLeavingDropsTheEdit) {
  key(ip, 14);
  key(ip, 1);
  key(ip, 7);
  EXPECT_TRUE(ip.setFocus(false));
  EXPECT_EQ(WICcIPnumBase::kIdle, ip.state());
  EXPECT_EQ(kTenDotOne, ip.value());
  EXPECT_EQ("10.0.0.1", text());
  EXPECT_TRUE(reports.seen.empty());
}

TEST_F(Address, StrictTextForm) {
  const struct {
    const char* text;
    bool taken;
    uint32_t value;
  } cases[] = {
      {"192.168.1.2", true, 0xC0A80102},     {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF}, {"256.1.1.1", false, kTenDotOne},
      {"1.2.3", false, kTenDotOne},          {"1.2.3.4.5", false, kTenDotOne},
      {"1.2.3.4 ", false, kTenDotOne},       {"", false, kTenDotOne},
      {nullptr, false, kTenDotOne},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "null");
    ip.setValue(kTenDotOne);
    EXPECT_EQ(c.taken, ip.setValueText(c.text));
    EXPECT_EQ(c.value, ip.value());
  }
  ip.setValueText("1.2.3.4");
  EXPECT_EQ("1.2.3.4", text());
  EXPECT_TRUE(reports.seen.empty());
}

TEST_F(Address, LooksInEachState) {
  const GRCfont font = wictest::libraryFont("F9x5m");
  ip.setFont(font, 0);
  EXPECT_EQ(1, ip.letterSpacing());  // 9 / 6
  ip.setFont(font, 1);
  ip.setSize({106, 13});
  ip.setTextColors(15, 0, 15);
  ip.setFrameShades(3, 12, 5);
  GRCdisplay display({110, 15});
  const auto paint = [&](const char* state) {
    display.clear(0);
    ip.draw(display, {2, 1});
    EXPECT_TRUE(widgettest::saveGallery(display, std::string("ipentry-") + state));
  };
  paint("focused");
  // Idle and centred: the ink spans about the middle of the 96-pixel box.
  ip.setFocus(false);
  paint("idle");
  int left = 200;
  int right = -1;
  for (int y = 1; y < 14; ++y) {
    for (int x = 0; x < 110; ++x) {
      if (display.getPixel({x, y}) != 15u) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // "10.0.0.1": eight 6-pixel cells, the last spacing blank, centred in the box.
  EXPECT_NEAR(2 + 5 + 48, (left + right + 1) / 2, 2);
  EXPECT_GT(left, 2 + 5 + 20);
  ip.setFocus(true);
  key(ip, 14);
  key(ip, 13);
  paint("editing");
  // The cursor under the second digit: one blank wide, two rows, at (13 + 1) / 2 + 1.
  const int cursorX = 2 + 5 + 6 * 1;
  for (int x = cursorX - 1; x <= cursorX + 5; ++x) {
    EXPECT_EQ(x >= cursorX && x < cursorX + 5, display.getPixel({x, 1 + 12}) == 15u) << x;
  }
}

}  // namespace
