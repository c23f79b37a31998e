// The ui process from outside: its start, its run without a core, its end when the core
// stops, and a panel that cannot be opened.
#include <chrono>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

// The lines of the start, in their order.
TEST(UiProcess, StartsInOrderAndShowsTheMainMenu) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(u.outputHas("Audio meters shared memory opened ok."));
  const std::string out = u.output();
  size_t at = 0;
  for (const char* line :
       {"***** Orvane UI ", "AES/EBU hardware detected: 1", "Connected to server 127.0.0.1",
        "UI-3: Cannot initialize ALSA mixer!", "Audio meters shared memory opened ok."}) {
    SCOPED_TRACE(line);
    const size_t next = out.find(line, at);
    ASSERT_NE(next, std::string::npos) << out;
    at = next;
  }
  EXPECT_TRUE(qntest::waitUntil("the main menu", [] { return focusedMenuButton() == kStatus; }));
  EXPECT_EQ(platform::SimPanel::controlByte(), 255);
  int status = -1;
  const std::string segments = qntest::commandOutput({"ipcs", "-m"}, &status);
  EXPECT_NE(segments.find("0x00004451"), std::string::npos) << segments;
  EXPECT_NE(segments.find("0x76135902"), std::string::npos) << segments;
  // The core saw ui's request for every variable and answered it.
  EXPECT_EQ(out.find("Premature variable request ignored"), std::string::npos);
  u.panel->keepScreen("main-menu");
}

TEST(UiProcess, AnalogBoardOpensTheWholeMixer) {
  QN_IN_PRIVATE_NETWORK();
  UiOptions options;
  options.boardType = 1;
  UiUnit u(options);
  EXPECT_EQ(platform::SimPanel::config().typeAtD000, 1);
  EXPECT_TRUE(u.outputHas("AES/EBU hardware detected: 0")) << u.output() << u.unit.root().path();
  EXPECT_TRUE(qntest::waitUntil("the main menu", [] { return mainMenuShown(); }));
}

// Without a core the process comes up after its three connect attempts and takes keys.
TEST(UiProcess, RunsWithoutACore) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  ASSERT_TRUE(qntest::bringLoopbackUp());
  auto ui = startUi(root);
  const auto read = [&] { return root.readFile(UiUnit::kOut); };
  ASSERT_TRUE(qntest::waitUntil(
      "the failed connect",
      [&] {
        return read().find("Cannot connect to server 127.0.0.1, code -") != std::string::npos;
      },
      10s, 20ms))
      << read();
  EXPECT_TRUE(qntest::waitUntil("the main menu", [] { return focusedMenuButton() == kStatus; }));
  qntest::PanelDriver panel(root.path(), "alone");
  // A turn before the first poll only sets where the knob stands.
  EXPECT_TRUE(turnUntil(panel, kPhonebook)) << focusedMenuButton();
  EXPECT_TRUE(ui->running());
}

// The core's end ends the loop: the panel blank at full contrast, the LED register 253.
TEST(UiProcess, EndsWhenTheCoreShutsDown) {
  QN_IN_PRIVATE_NETWORK();
  UiUnit u;
  ASSERT_TRUE(qntest::waitUntil("the main menu", [] { return mainMenuShown(); }));
  ASSERT_TRUE(u.unit.program().signal(SIGTERM));
  EXPECT_EQ(u.ui->wait(10s), 0) << u.output();
  EXPECT_NE(u.output().find("UI-1: Exiting."), std::string::npos) << u.output();
  EXPECT_TRUE(panelDark());
  EXPECT_EQ(platform::SimPanel::controlByte(), 253);
  const int fullContrast = platform::SimPanel::brightness();
  EXPECT_EQ(fullContrast, 32);  // the "=" controller's 100 %
}

// A panel whose ports cannot be had ends the process with its code's low eight bits.
TEST(UiProcess, APanelThatCannotOpenEndsWithItsCode) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  root.writeFile(platform::SimPanel::kNoPortAccessPath, "");
  auto ui = startUi(root);
  EXPECT_EQ(ui->wait(10s), (-49999) & 0xFF);
  EXPECT_NE(
      root.readFile(UiUnit::kOut).find("UI-4: Cannot init frontpanel, error -49999 - aborted!"),
      std::string::npos)
      << root.readFile(UiUnit::kOut);
}

}  // namespace
}  // namespace uitest
