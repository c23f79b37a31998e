// The ui process from outside: its start, its run without a core, its end when the core
// stops, and a panel that cannot be opened.
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/Capture.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace uitest {
namespace {

// Milliseconds of the monotonic clock, as the simulated beeper stamps its tones.
double monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The first data packet ui sends to the core: its message code, -1 when none was seen.
long firstCodeFromUi(qntest::Capture& capture) {
  for (const std::string& hex : capture.fields("udp.dstport == 7999", {"data.data"})) {
    // Header: slot, type 4 (data), sequence, source type 3 (UI), destination; then the code.
    if (hex.size() >= 24 && hex.substr(2, 2) == "04" && hex.substr(8, 4) == "0300") {
      return std::stol(
          hex.substr(22, 2) + hex.substr(20, 2) + hex.substr(18, 2) + hex.substr(16, 2), nullptr,
          16);
    }
  }
  return -1;
}

// The lines of the start in their order, message 17 first on the wire, the main menu,
// the LED register, both shared segments, and the first poll half a second after start.
TEST(UiProcess, StartsInOrderAndShowsTheMainMenu) {
  QN_IN_PRIVATE_NETWORK();
  std::unique_ptr<qntest::Capture> capture;
  double startedMs = 0;
  UiOptions options;
  options.beforeUi = [&](qntest::UnitRoot& root) {
    capture = std::make_unique<qntest::Capture>("lo", "udp port 7999 or udp port 9",
                                                root.real("/tmp/link.pcap"));
    // Key 0 held from the start: the first poll takes it and clicks.
    platform::SimPanel::setInputs(platform::SimPanel::kNothingPressed & ~1u);
    startedMs = monotonicMs();
  };
  UiUnit u(options);
  ASSERT_TRUE(capture->started()) << capture->output();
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
  ASSERT_TRUE(u.until("the first click", [&] {
    return actionCount(u.unit.root(), "beeper tone 1000 Hz 20 ms at ") > 0;
  }));
  platform::SimPanel::setInputs(platform::SimPanel::kNothingPressed);
  for (const std::string& line : u.unit.root().actions()) {
    const size_t stamp = line.find("beeper tone 1000 Hz 20 ms at ");
    if (stamp == std::string::npos) continue;
    const double clickMs = std::stod(line.substr(stamp + 29));
    EXPECT_GE(clickMs - startedMs, 500.0) << line;
    EXPECT_LT(clickMs - startedMs, 5000.0) << line;
    break;
  }
  capture->stop();
  EXPECT_EQ(firstCodeFromUi(*capture), 17) << capture->output();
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
