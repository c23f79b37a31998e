// The panel scenarios' ground: a unit the run command started, whose ui polls the panel
// these hands drive, with the boot picture before it.
#include <gtest/gtest.h>

#include "PanelScenario.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace qntest::panel {
namespace {

TEST(PanelUnit, StartsTheWholeUnitAndItsPanelAnswersTheKeys) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("unit");
  ASSERT_TRUE(u.start()) << u.report();
  for (const std::string& program : RunUnit::programs())
    EXPECT_GT(u.unit.pidOf(program), 0) << program;
  EXPECT_TRUE(u.shows("main-menu", uitest::mainMenuShown)) << u.report();
}

}  // namespace
}  // namespace qntest::panel

namespace qntest::panel {
namespace {

// A new user's first start: the run command on a fresh root with its own stand-ins of the
// routing daemon and the network keeper. The main menu comes up with no notice over it
// once storage has read the factory network and hardware has linked to the routing
// daemon, the LAN page shows what the network keeper reported instead of its
// placeholders, and the stand-ins stop with the unit.
TEST(PanelUnit, AFreshRunShowsTheMainMenuAloneAndTheNetworkValues) {
  QN_IN_PRIVATE_NETWORK();
  PanelUnit u("fresh");
  u.unit.runCommandStandIns = true;
  ASSERT_TRUE(u.start()) << u.report();
  const std::string out = u.unit.output();
  EXPECT_NE(out.find("started: tessline stand-in (pid "), std::string::npos) << out;
  EXPECT_NE(out.find("started: netkeeper stand-in (pid "), std::string::npos) << out;
  const auto log = [&](const char* name) {
    return u.unit.root().readFile(std::string("/var/log/") + name + ".out");
  };
  ASSERT_TRUE(waitUntil("hardware's link to the routing daemon", [&] {
    return log("hardware").find("Connected successfully to TL daemon") != std::string::npos;
  })) << log("hardware");
  EXPECT_NE(log("storage").find("Ethernet config read from /flash/conf/interfaces"),
            std::string::npos)
      << log("storage");
  EXPECT_EQ(log("storage").find("Cannot read ethernet config"), std::string::npos);
  // Notices reach ui within a poll or two of their sender's start.
  ASSERT_TRUE(u.shows("fresh-main-menu", uitest::mainMenuShown)) << u.report();
  EXPECT_FALSE(waitUntil(
      "a notice over the main menu", [] { return !uitest::mainMenuShown(); }, 3s, 100ms))
      << u.report();

  // The status window's LAN page (knob press on "Status", then three steps).
  u.panel.click(14);
  ASSERT_TRUE(u.shows("fresh-status", uitest::statusOverviewShown)) << u.report();
  ASSERT_TRUE(turnAndSee(u, 3)) << u.report();
  EXPECT_TRUE(u.shows("fresh-lan-page", [] {
    return textShown("Mask", "F9x5p") && !textShown("IPv4", "F9x5p") &&
           !textShown("FF.FF.FF.FF.FF.FF", "F9x5p");
  })) << u.report();

  ASSERT_EQ(0, u.unit.stop()) << u.unit.output();
  const std::string stopped = u.unit.output();
  EXPECT_NE(stopped.find("stopped: tessline stand-in"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("stopped: netkeeper stand-in"), std::string::npos) << stopped;
}

}  // namespace
}  // namespace qntest::panel
