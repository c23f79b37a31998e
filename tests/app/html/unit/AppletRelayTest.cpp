// The applet relay of the web process in a whole web unit: applet_relay.py speaks the
// relay's framing on TCP 7177, with core-link clients in the roles of the shell, ui,
// hardware and telephony, and checks the logins, the code table, the meter subscription,
// the framing, the replay of the last call and a client that stops reading.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "UnitScript.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

void runRelay(WebUnit& unit, const std::string& scenario, std::chrono::seconds deadline) {
  runUnitScript(unit, "applet_relay.py",
                {scenario, QN_SOURCE_DIR "/tests/peers/standins",
                 unit.root().real(WebUnit::kHtmlOut), std::to_string(unit.webPort())},
                deadline);
}

TEST(AppletRelay, LoginCodeTableMetersFramingAndReplay) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  WebUnit unit;
  ASSERT_TRUE(unit.log().waitFor("HTML-1: Meter info passed to Java server.", 10s));
  runRelay(unit, "relay", 180s);
  EXPECT_TRUE(unit.html()->running());
}

TEST(AppletRelay, AStalledClientIsDroppedAndTheWebProcessGoesOn) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  WebUnit unit;
  runRelay(unit, "stalled", 180s);
  EXPECT_FALSE(unit.log().contains("died")) << unit.htmlOut();
  EXPECT_TRUE(unit.html()->running());
}

}  // namespace
}  // namespace qntest
