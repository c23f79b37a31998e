// A whole self-test on the simulated board with every stand-in in place, in real time:
// the loop plug on the parallel port, veth cables on both network ports, an operator's
// keys on the simulated panel, the pseudo-terminal pair between the two USB adapters,
// and the tests' sound card with its analog loop and its AES/EBU receiver, both cables
// first pulled and then plugged as the tests ask.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "support/AlsaStandIn.h"
#include "support/SerialLoop.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;
using qntest::AlsaStandIn;
using qntest::SerialLoop;

// The analog sweeps take most of it; a loaded machine repeats a sweep now and then.
constexpr auto kWholeRun = 300s;

const char* const kRows[] = {"Parallel port: ", "Ethernet     : ", "Frontpanel   : ",
                             "USB          : ", "Audio        : ", "AES/EBU      : "};

// The fixture as the operator sets it up before the start.
struct Fixture {
  explicit Fixture(const SimPanelConfig& config) : unit(config), usb(2, 5) {
    SimPanel::plugLoopback(true);
    card.set("loop_cable", 0);
    card.set("aes_cable", 0);
  }

  ProofrunUnit unit;
  AlsaStandIn card;
  SerialLoop usb;
};

// The operator's part of a run: the keys of the front-panel test, and the two audio
// cables plugged once their tests have seen them pulled.
void operate(Fixture& f, bool aesEbu) {
  ProofrunUnit& unit = f.unit;
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr ", 20s));
  unit.panel().use(19);  // the start key again, which the test does not count
  for (int code : {12, 13, 14, 15, 19, 20, 21}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(unit.panel().use(code));
    ASSERT_TRUE(unit.waitForLine("Key " + std::to_string(code)));
  }
  if (aesEbu) {
    ASSERT_TRUE(unit.waitForLine("AES/EBU      : Wait for 32000 Hz 'LOCK'", 60s));
    f.card.set("aes_cable", 1);
  }
  ASSERT_TRUE(unit.waitForLine("Check for loopback audio", 120s));
  f.card.set("loop_cable", 1);
}

bool panelDark(ProofrunUnit& unit) {
  const std::string png = unit.root().real("/tmp/panel.png");
  if (SimPanel::writePng(png) != 0) return false;
  const std::string script = "import sys\nsys.path.insert(0, '" + std::string(QN_SOURCE_DIR) +
                             "/tests/support')\nimport grey_png\n"
                             "w, h, depth, colour, rows = grey_png.read('" +
                             png + "')\nprint(max(max(r) for r in rows))\n";
  int status = -1;
  return qntest::pythonOutput(script, &status) == "0" && status == 0;
}

TEST(ProofrunWholeRun, EveryTestPassesAndTheRunEndsWithZero) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(ProofrunUnit::plugEthernet("eth0", true));
  ASSERT_TRUE(ProofrunUnit::plugEthernet("usb0", true));
  Fixture f{SimPanelConfig{}};
  ASSERT_TRUE(f.usb.ready());
  f.unit.start({"run", "nokeypad", "nomicboost"});
  operate(f, true);
  ASSERT_EQ(f.unit.wait(kWholeRun), 0) << f.unit.output();
  EXPECT_TRUE(f.unit.hasLine("Proofrun exits with code 0")) << f.unit.output();
  for (const char* row : kRows) EXPECT_TRUE(f.unit.hasLine(std::string(row) + "OK")) << row;
  // The AES/EBU test went through its three rates, and the USB test's hundred exchanges.
  for (const char* line :
       {"AES/EBU      : Wait for 44100 Hz 'LOCK'", "AES/EBU      : Wait for 48000 Hz 'LOCK'",
        "USB-0: Opened /dev/ttyUSB2", "USB-1: Opened /dev/ttyUSB5"})
    EXPECT_TRUE(f.unit.hasLine(line)) << line;
  EXPECT_TRUE(panelDark(f.unit));
}

TEST(ProofrunWholeRun, WithoutTheAesEbuInterfaceOnlyEscEscEndsTheRun) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(ProofrunUnit::plugEthernet("eth0", true));
  ASSERT_TRUE(ProofrunUnit::plugEthernet("usb0", true));
  SimPanelConfig board;
  board.typeAtD000 = 1;
  board.versionAtD000 = 9;
  Fixture f{board};
  ASSERT_TRUE(f.usb.ready());
  f.unit.start({"run", "nokeypad", "nomicboost"});
  operate(f, false);
  ASSERT_TRUE(f.unit.waitForLine("Audio        : OK", kWholeRun));
  for (int row = 0; row < 5; ++row) {
    EXPECT_TRUE(f.unit.waitForLine(std::string(kRows[row]) + "OK", 30s)) << kRows[row];
  }
  EXPECT_TRUE(qntest::staysFalse(
      "an end", [&] { return f.unit.output().find("Proofrun exits") != std::string::npos; }, 3s));
  EXPECT_EQ(f.unit.output().find("AES/EBU      :"), std::string::npos);
  ASSERT_TRUE(f.unit.panel().use(15));
  ASSERT_TRUE(f.unit.panel().use(15));
  EXPECT_EQ(f.unit.wait(20s), 250);
  EXPECT_TRUE(f.unit.hasLine("Proofrun exits with code -6"));
  EXPECT_TRUE(panelDark(f.unit));
}

}  // namespace
