// The network pages against the built programs: "Activate Settings!" on the LAN page
// reaching the network configurator's stand-in, and a busy web-server port that the core
// corrects back, shown on the panel again. Each screen reached is kept as a picture.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/HeldPort.h"
#include "support/StandIn.h"
#include "support/Wait.h"

namespace uitest {
namespace {

constexpr int kPress = 14;
constexpr int kEsc = 15;
constexpr uint16_t kNetkeeperControl = 7433;

std::vector<int> pixels() {
  std::vector<int> p;
  for (int y = 0; y < platform::SimPanel::kHeight; ++y)
    for (int x = 0; x < platform::SimPanel::kWidth; ++x)
      p.push_back(platform::SimPanel::pixel(x, y));
  return p;
}

// Uses a key or turns the knob, then waits until the picture changed.
bool act(UiUnit& u, int code) {
  const std::vector<int> before = pixels();
  if (code == 12 || code == 13) {
    u.panel->turnMain(code == 13 ? 1 : -1);
  } else {
    u.panel->click(code);
  }
  return u.until(
      "the picture to change", [&] { return pixels() != before; }, 10s);
}

bool turn(UiUnit& u, int steps) {
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
    if (!act(u, steps < 0 ? 12 : 13)) return false;
  return true;
}

// From the start to the network page with "WAN Interface" focused.
bool toNetworkPage(UiUnit& u) {
  if (!u.firstPoll() || !u.variables(slongItem(QNNsysvar::kWizardState, 1))) return false;
  if (!turnUntil(*u.panel, kSetup) || !act(u, kPress)) return false;
  if (!u.until("the setup menu", setupMenuShown, 10s)) return false;
  return turn(u, 1) && act(u, kPress);
}

TEST(UiNetworkProcess, LanActivateReachesTheConfigurator) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  qntest::StandIn netkeeper("netkeeper", u.unit.root().real("/tmp/netkeeper.jsonl"),
                            kNetkeeperControl, {}, u.unit.root().real("/tmp/netkeeper.out"));
  ASSERT_TRUE(netkeeper.waitReady());
  ASSERT_TRUE(toNetworkPage(u));
  u.panel->keepScreen("network-page");
  ASSERT_TRUE(turn(u, 1));  // LAN Interface
  ASSERT_TRUE(act(u, kPress));
  u.panel->keepScreen("lan-page-0");
  ASSERT_TRUE(turn(u, 5));  // the DNS server on page 1, then "Activate Settings!"
  u.panel->keepScreen("lan-page-1");
  ASSERT_TRUE(act(u, kPress));
  ASSERT_TRUE(netkeeper.waitFor({{"dir", "\"rx\""}, {"code", "46"}}, 1, 10s));
  const std::vector<std::string> got = netkeeper.find({{"dir", "\"rx\""}, {"code", "46"}});
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ("\"00000000\"", qntest::recordField(got[0], "hex"));
  EXPECT_EQ("3", qntest::recordField(got[0], "src"));
  ASSERT_TRUE(u.until("the notice", popupShown, 10s));
  u.panel->keepScreen("restart-notice");
  // Under the notice: the network page.
  ASSERT_TRUE(act(u, kEsc));
  EXPECT_FALSE(popupShown());
  u.panel->keepScreen("network-page-again");
}

TEST(UiNetworkProcess, ABusyWebPortIsCorrectedBackOnThePanel) {
  QN_IN_PRIVATE_NETWORK();
  qntest::HeldPort busy(true, false);
  ASSERT_TRUE(busy.held());
  UiUnit u;
  ASSERT_TRUE(toNetworkPage(u));
  // WAN .. UMTS/EVDO, the router mode, page 1's four rows, the TTL, the HTTP port.
  ASSERT_TRUE(turn(u, 6 + 1 + 4 + 1));
  u.panel->keepScreen("network-page-2-http-port");
  const std::vector<int> before = pixels();
  ASSERT_TRUE(act(u, kPress));
  for (char c : std::to_string(busy.port())) ASSERT_TRUE(act(u, c - '0'));
  u.panel->keepScreen("http-port-typed");
  const std::vector<int> typed = pixels();
  ASSERT_TRUE(act(u, kPress));
  ASSERT_TRUE(u.unit.log().waitFor("Modified sysvar update message sent to clients", 10s));
  // The corrected value shows again: the page as it was before the edit.
  EXPECT_TRUE(u.until(
      "the corrected port", [&] { return pixels() == before; }, 10s));
  EXPECT_NE(typed, before);
  u.panel->keepScreen("http-port-corrected");
}

}  // namespace
}  // namespace uitest
