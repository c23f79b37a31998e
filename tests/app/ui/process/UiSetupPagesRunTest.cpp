// The software and parallel-port pages against the built programs: core, storage, ui,
// and hardware with the routing-daemon stand-in, on the simulated board. The bank
// buttons reach a web-type client as message 157, the factory reset makes storage set
// the unit's files aside, an output function chosen on the panel shows on the simulated
// port's outputs, and an input set on the port lights its lamp. Every screen reached is
// kept as a PNG of the panel.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

constexpr int kHtmlType = 7;
constexpr int kPress = 14;

// The next message of that code the client gets within the deadline, its payload.
std::string nextOf(UiUnit& u, QNTudpClient& client, uint32_t code) {
  std::string found;
  (void)u.until(
      "message " + std::to_string(code),
      [&] {
        const std::string m = qntest::nextMessage(client, 50);
        if (m.size() >= 4 && qntest::readU32(m) == code) found = m;
        return !found.empty();
      },
      10s);
  return found;
}

std::vector<int> picture() {
  std::vector<int> p;
  for (int y = 0; y < platform::SimPanel::kHeight; ++y)
    for (int x = 0; x < platform::SimPanel::kWidth; ++x)
      p.push_back(platform::SimPanel::pixel(x, y));
  return p;
}

// Turns the main knob one step at a time, each waited for until the picture changed.
bool turn(UiUnit& u, int steps) {
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    const std::vector<int> before = picture();
    u.panel->turnMain(steps < 0 ? -1 : 1);
    if (!u.until(
            "the picture to change", [&] { return picture() != before; }, 10s))
      return false;
  }
  return true;
}

// The setup menu from the main menu.
void openSetupMenu(UiUnit& u) {
  ASSERT_TRUE(u.variables(slongItem(QNNsysvar::kWizardState, 1)));
  ASSERT_TRUE(turnUntil(*u.panel, kSetup));
  u.panel->click(kPress);
  ASSERT_TRUE(u.until("the setup menu", setupMenuShown, 10s));
}

TEST(UiSetupPagesRun, SoftwarePageRestartsAndResetsTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.firstPoll());
  auto html = u.unit.attach(kHtmlType);
  ASSERT_TRUE(u.toUi(ipd_html_swVersions, std::string("V2.4\0\0", 6) + qntest::u32(0)));
  openSetupMenu(u);
  ASSERT_TRUE(turn(u, 4));  // the interface, Network, Audio Codec, System, Software
  u.panel->click(kPress);
  // The title and the primary button hold text; the secondary row says it is absent.
  ASSERT_TRUE(u.until(
      "the software page",
      [] {
        return fullRowsShown() && litPixels(0, 16, 240, 16) > 50 && litPixels(0, 48, 240, 16) > 50;
      },
      10s));
  u.panel->keepScreen("software");

  ASSERT_TRUE(turn(u, 1));
  u.panel->keepScreen("software-primary");
  u.panel->click(kPress);
  const std::string reboot = nextOf(u, *html, ipd_html_reboot);
  ASSERT_EQ(reboot.size(), 8u);
  EXPECT_EQ(qntest::readU32(reboot, 4), 0u);

  // The focus went back to the title; the secondary bank refuses it, so two steps reach
  // the reset.
  ASSERT_TRUE(turn(u, 2));
  u.panel->keepScreen("software-reset");
  u.panel->click(kPress);
  const std::string afterReset = nextOf(u, *html, ipd_html_reboot);
  ASSERT_EQ(afterReset.size(), 8u);
  EXPECT_EQ(qntest::readU32(afterReset, 4), 0xFFFFFFFFu);
  EXPECT_TRUE(qntest::waitUntil(
      "storage's reset line",
      [&] {
        return u.unit.root()
                   .readFile("/var/log/storage.out")
                   .find("Settings reverted to factory defaults") != std::string::npos;
      },
      10s));
  EXPECT_TRUE(std::filesystem::exists(u.unit.root().real("/flash/conf/interfaces.old")));
}

TEST(UiSetupPagesRun, ParallelPortPageFollowsTheSimulatedPort) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options;
  options.hardware = true;
  UiUnit u(options);
  ASSERT_TRUE(u.firstPoll());
  openSetupMenu(u);
  ASSERT_TRUE(turn(u, 7));  // page 1: "Parallel Port Configuration"
  u.panel->click(kPress);
  ASSERT_TRUE(u.until(
      "the parallel-port page", [] { return fullRowsShown() && litPixels(232, 2, 12, 60) > 20; },
      10s));
  EXPECT_FALSE(parportLampLit(0));
  u.panel->keepScreen("parport-inputs-dark");

  platform::SimPanel::setParallelInputs(0x01);
  EXPECT_TRUE(u.until(
      "input bit 1's lamp", [] { return parportLampLit(0); }, 10s));
  EXPECT_FALSE(parportLampLit(1));
  u.panel->keepScreen("parport-input-1-lit");

  // Output bit 1 "On" (eight rows on): the port's output line follows, and its lamp.
  ASSERT_TRUE(turn(u, 8));
  const uint8_t before = platform::SimPanel::parallelOutputs();
  u.panel->click(kPress);
  ASSERT_TRUE(turn(u, 1));
  u.panel->click(kPress);
  EXPECT_TRUE(u.until(
      "the output line", [&] { return platform::SimPanel::parallelOutputs() != before; }, 10s))
      << static_cast<int>(before);
  EXPECT_TRUE(u.until(
      "output bit 1's lamp", [] { return parportLampLit(0); }, 10s));
  u.panel->keepScreen("parport-output-1-on");
}

}  // namespace
}  // namespace uitest
