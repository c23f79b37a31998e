// Two whole units call each other from their front panels, as their users would: A's
// phonebook holds B by its address, the phonebook key and a knob press on A's panel call
// B, B's panel asks "Accept call from:" and a knob press on Accept connects both; A's
// disconnect key, twice, ends the call. A second call is rejected on B's panel. The call
// states are read from each unit's driver; every screen of both panels is kept.
#include <string>

#include <gtest/gtest.h>

#include "scenarios/TwoUnits.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace qntest::scenario {
namespace {

constexpr int kKnobPress = 14;
constexpr int kEsc = 15;
constexpr int kPhonebookKey = 16;
constexpr int kDisconnectKey = 18;
// A user's reject ends the caller's call as busy.
constexpr uint32_t kRejectedByUser = 4;
constexpr uint32_t kNormalEnd = 0;

std::string nul(const std::string& t) { return t + std::string(1, '\0'); }

// One phonebook entry of message 25: a peer by its address (RVCPD), without coding
// settings of its own.
std::string addressEntry(const std::string& address, const std::string& nickname) {
  std::string e = nul(address) + nul("") + nul("") + nul(nickname) + u32(4) + u32(0) +
                  u32(0xFFFFFFFF) + u32(0xFFFFFFFF);
  for (int i = 0; i < 4; ++i) e += u32(0);
  return e;
}

// The main menu's six button frames (their left edges) are on the panel.
bool mainMenu(const PanelDriver& panel) {
  const int buttons[6][2] = {{50, 2}, {136, 2}, {186, 22}, {136, 42}, {50, 42}, {0, 22}};
  for (const auto& b : buttons)
    if (panel.lit(b[0], b[1] + 4, 3, 10) < 3) return false;
  return true;
}
// The grid's first cell holds text.
bool phonebook(const PanelDriver& panel) {
  return !mainMenu(panel) && panel.lit(22, 4, 100, 13) > 20;
}
// A question: both buttons in the bottom row and text above them.
bool question(const PanelDriver& panel) {
  return !mainMenu(panel) && panel.lit(18, 44, 3, 15) > 10 && panel.lit(233, 44, 3, 15) > 10 &&
         panel.lit(0, 0, 256, 42) > 50;
}

// The popup's light face covers the middle of the panel.
bool popup(const PanelDriver& panel) { return panel.lit(30, 4, 160, 56, 8) > 4000; }
bool noPopup(const PanelDriver& panel) { return !popup(panel); }

bool shows(const PanelDriver& panel, const std::string& what, bool (*check)(const PanelDriver&)) {
  return waitUntil(
      what, [&] { return check(panel); }, 15s);
}

class TwoUnitPanels : public testing::Test {
 protected:
  // A's phonebook key and a press on its only entry; B rings with A's address.
  void callFromA(const std::string& step) {
    units.panelA->click(kPhonebookKey);
    ASSERT_TRUE(shows(*units.panelA, "A's phonebook", phonebook));
    units.panelA->keepScreen(step + "-phonebook");
    units.panelA->click(kKnobPress);
    CallStatus ring;
    ASSERT_TRUE(waitState(*units.driverB, kIncoming, &ring)) << callReport(units.b, *units.driverB);
    EXPECT_NE(std::string::npos, ring.info.find(kTextA)) << ring.info;
    ASSERT_TRUE(shows(*units.panelB, "B's question", question));
    units.panelB->keepScreen(step + "-incoming");
    units.panelA->keepScreen(step + "-calling");
  }

  TwoUnits units;
  UnitSetup setupA{"studio-a", "public", "", {"G.722", "PCM"}};
  UnitSetup setupB{"studio-b", "public", "", {"PCM", "G.722"}};
};

TEST_F(TwoUnitPanels, ACallsBFromItsPhonebookBAnswersOnItsPanelAndAHangsUp) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  // B's hardware plays melodies (sounds 2 and up).
  ASSERT_TRUE(units.driverB->send(15, u32(18) + u32('u') + u32(3)));
  ASSERT_TRUE(units.driverA->send(25, addressEntry(kTextB, "Studio B")));
  // The start's notices (the simulated board has no mixer, the fresh root no network
  // settings) stand on each panel, one over the other; ESC closes each, as a user would.
  for (PanelDriver* panel : {units.panelA.get(), units.panelB.get()}) {
    ASSERT_TRUE(waitUntil(
        "the first notice", [&] { return popup(*panel); }, 10s));
    for (int n = 0; n < 5 && popup(*panel); ++n) {
      panel->keepScreen("notice-" + std::to_string(n));
      const int before = panel->lit(0, 0, 256, 64, 8);
      panel->click(kEsc);
      (void)waitUntil(
          "the next notice or none",
          [&] { return !popup(*panel) || panel->lit(0, 0, 256, 64, 8) != before; }, 5s);
    }
    ASSERT_TRUE(shows(*panel, "the notices closed", noPopup));
    ASSERT_TRUE(shows(*panel, "the main menu", mainMenu));
    panel->keepScreen("start");
  }

  callFromA("first");
  units.panelB->click(kKnobPress);  // Accept has the focus
  ASSERT_TRUE(waitState(*units.driverA, kConnected)) << callReport(units.a, *units.driverA);
  ASSERT_TRUE(waitState(*units.driverB, kConnected)) << callReport(units.b, *units.driverB);
  ASSERT_TRUE(shows(*units.panelB, "B's main menu", mainMenu));
  units.panelA->keepScreen("connected");
  units.panelB->keepScreen("connected");
  EXPECT_TRUE(waitUntil(
      "B's ring melody",
      [&] {
        return units.b.core().root().readFile("/var/log/hardware.out").find("Playing A3-3A3-3A3") !=
               std::string::npos;
      },
      10s))
      << units.b.core().root().readFile("/var/log/hardware.out");

  units.panelA->click(kDisconnectKey);
  ASSERT_TRUE(shows(*units.panelA, "A's disconnect question", question));
  units.panelA->keepScreen("disconnect");
  units.panelA->click(kDisconnectKey);
  CallStatus endA, endB;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &endA)) << callReport(units.a, *units.driverA);
  ASSERT_TRUE(waitState(*units.driverB, kIdle, &endB)) << callReport(units.b, *units.driverB);
  EXPECT_EQ(endA.cause, kNormalEnd);
  EXPECT_EQ(endB.cause, kNormalEnd);
  ASSERT_TRUE(shows(*units.panelA, "A's main menu", mainMenu));
  units.panelA->keepScreen("ended");
  units.panelB->keepScreen("ended");

  // The second call: B rejects it on its panel.
  callFromA("second");
  units.panelB->turnMain(1);
  units.panelB->click(kKnobPress);
  CallStatus rejected;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &rejected)) << callReport(units.a, *units.driverA);
  EXPECT_EQ(rejected.cause, kRejectedByUser);
  ASSERT_TRUE(waitState(*units.driverB, kIdle)) << callReport(units.b, *units.driverB);
  ASSERT_TRUE(shows(*units.panelB, "B's main menu", mainMenu));
  units.panelA->keepScreen("rejected");
  units.panelB->keepScreen("rejected");
}

}  // namespace
}  // namespace qntest::scenario
