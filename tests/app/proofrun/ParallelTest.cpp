// The parallel-port test through the whole program, followed in its table lines on the
// simulated CPLD's GPIO lines and loop plug.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;

TEST(ProofrunParallel, CleanLoopPlugPassesAfterTenRuns) {
  ProofrunUnit unit;
  SimPanel::plugLoopback(true);
  const auto started = std::chrono::steady_clock::now();
  unit.start({"run", "noanalog"});
  ASSERT_TRUE(unit.waitForLine("Parallel port: OK", 20s));
  // Ten runs of 33 exchanges of 10 ms and the pauses of 100 ms between them.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 4200ms);
  EXPECT_TRUE(unit.hasLine("Parallel port: Bit status: ++++++++"));
  // The delay port takes its thousands of writes without a line each.
  for (const std::string& action : unit.root().actions()) {
    ASSERT_EQ(action.find("outb 0x0080"), std::string::npos) << action;
  }
}

TEST(ProofrunParallel, StuckBitShowsItsCharacterAndNeverPasses) {
  struct Case {
    uint8_t mask, levels;
    const char* line;
  };
  const Case cases[] = {{0x20, 0x00, "Parallel port: Bit status: +++++0++"},
                        {0x01, 0x01, "Parallel port: Bit status: 1+++++++"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProofrunUnit unit;
    SimPanel::plugLoopback(true, c.mask, c.levels);
    unit.start({"run", "noanalog"});
    ASSERT_TRUE(unit.waitForLine(c.line, 10s));
    EXPECT_TRUE(qntest::staysFalse(
        "a pass", [&] { return unit.hasLine("Parallel port: OK"); }, 5s, 100ms));
  }
}

TEST(ProofrunParallel, UnknownCpldIsNamedAndNoBitIsTested) {
  struct Case {
    uint8_t type, version;
    const char* line;
  };
  const Case cases[] = {{1, 2, "Parallel port: CPLDerr: ID=1 VER=2"},
                        {3, 7, "Parallel port: CPLDerr: ID=3 VER=7"},
                        {2, 240, "Parallel port: CPLDerr: ID=2 VER=240"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SimPanelConfig config;
    config.typeAtD000 = c.type;
    config.versionAtD000 = c.version;
    ProofrunUnit unit(config);
    SimPanel::plugLoopback(true);
    unit.start({"run", "noanalog"});
    ASSERT_TRUE(unit.waitForLine(c.line, 10s));
    // "Bit status: " alone is the row of a test that has not read the CPLD yet; a bit test
    // would show its bits.
    EXPECT_TRUE(qntest::staysFalse(
        "a bit test",
        [&] {
          const std::string out = unit.output();
          for (size_t at = out.find("Bit status: "); at != std::string::npos;
               at = out.find("Bit status: ", at + 1)) {
            const char next = at + 12 < out.size() ? out[at + 12] : '\n';
            if (next == '0' || next == '1') return true;
          }
          return false;
        },
        1500ms, 100ms));
    EXPECT_EQ(SimPanel::parallelOutputs(), 0);
  }
}

TEST(ProofrunParallel, RefusedPortAccessIsReportedAndNothingIsDrawn) {
  SimPanelConfig config;
  config.faults = SimPanel::kNoPortAccess;
  ProofrunUnit unit(config);
  SimPanel::plugLoopback(true);
  unit.start({"noanalog"});
  // The start-key check cannot read the panel: the tests run without it.
  ASSERT_TRUE(unit.waitForLine("Key querier init error -49999"));
  ASSERT_TRUE(unit.waitForLine("Parallel port: CPLDerr: port access refused", 10s));
  EXPECT_TRUE(unit.waitForLine("Frontpanel   : FP init error"));
  EXPECT_TRUE(unit.waitForLine("Frontpanel init error -49999"));
  EXPECT_TRUE(qntest::staysFalse(
      "a drawing", [] { return SimPanel::dataBytes() != 0; }, 2s));
  EXPECT_EQ(SimPanel::parallelOutputs(), 0);
}

}  // namespace
