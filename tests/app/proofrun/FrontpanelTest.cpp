// The front-panel test through the whole program, with keys and knobs used through the
// simulated panel: the texts of what is still missing, the swallowed start key, the
// display test, the tones, the abort by Esc Esc and the open failures.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;

int keyTones(const ProofrunUnit& unit) {
  int n = 0;
  for (const std::string& t : unit.tones()) {
    if (t.rfind("beeper tone 500 Hz 100 ms", 0) == 0) ++n;
  }
  return n;
}

TEST(ProofrunFrontpanel, WithoutKeypadEachNameGoesAsItsKeyComes) {
  ProofrunUnit unit;
  unit.start({"run", "noanalog", "nokeypad"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr "));
  EXPECT_TRUE(SimPanel::allPixelsOn());

  // The first start key is the one that started the run.
  unit.panel().use(19);
  EXPECT_TRUE(qntest::staysFalse(
      "a counted start key", [&] { return unit.hasLine("Key 19"); }, 1200ms, 50ms));
  EXPECT_TRUE(SimPanel::allPixelsOn());
  EXPECT_EQ(keyTones(unit), 0);

  struct Step {
    int code;
    const char* line;
  };
  const Step steps[] = {{12, "Frontpanel   : Missing Mr M Esc H Hl Hr "},
                        {13, "Frontpanel   : Missing M Esc H Hl Hr "},
                        {14, "Frontpanel   : Missing Esc H Hl Hr "},
                        {15, "Frontpanel   : Missing H Hl Hr "},
                        {19, "Frontpanel   : Missing Hl Hr "},
                        {20, "Frontpanel   : Missing Hr "},
                        {21, "Frontpanel   : OK"}};
  int accepted = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code);
    ASSERT_TRUE(unit.panel().use(s.code));
    ASSERT_TRUE(unit.waitForLine("Key " + std::to_string(s.code)));
    EXPECT_TRUE(unit.waitForLine(s.line));
    ++accepted;
    if (accepted == 1) {
      EXPECT_FALSE(SimPanel::allPixelsOn());
    }
  }
  // One tone per accepted key, none for the releases or the swallowed start key.
  EXPECT_TRUE(qntest::waitUntil("seven key tones", [&] { return keyTones(unit) == 7; }));
  EXPECT_TRUE(qntest::staysFalse(
      "an eighth tone", [&] { return keyTones(unit) > 7; }, 500ms));
}

TEST(ProofrunFrontpanel, WithKeypadTheCharactersGoAsTheirKeysCome) {
  ProofrunUnit unit;
  unit.start({"run", "noanalog"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : 0123456789*#LRKEACDMhH"));
  unit.panel().use(7);  // the other start key, swallowed as well
  unit.panel().use(0);
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : 123456789*#LRKEACDMhH"));
  EXPECT_FALSE(unit.hasLine("Key 7"));
  for (int code : {5, 11, 7}) ASSERT_TRUE(unit.panel().use(code));
  EXPECT_TRUE(unit.waitForLine("Frontpanel   : 1234689*LRKEACDMhH"));
  EXPECT_TRUE(unit.waitForLine("Key 7"));
}

TEST(ProofrunFrontpanel, EscEscAbortsButNotWithAnotherKeyBetween) {
  ProofrunUnit unit;
  unit.start({"run", "noanalog", "nokeypad"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Missing Ml Mr M Esc H Hl Hr "));
  for (int code : {15, 14, 15}) {
    ASSERT_TRUE(unit.panel().use(code));
    ASSERT_TRUE(unit.waitForLine("Key " + std::to_string(code)));
  }
  EXPECT_TRUE(qntest::staysFalse(
      "an abort", [&] { return unit.hasLine("Frontpanel signals program abortion!"); }, 2s));
  ASSERT_TRUE(unit.panel().use(15));
  EXPECT_TRUE(unit.waitForLine("Frontpanel signals program abortion!"));
  EXPECT_EQ(unit.wait(10s), 250);
}

TEST(ProofrunFrontpanel, AbsentPanelSoundsTheErrorToneEveryTwoSeconds) {
  SimPanelConfig config;
  config.faults = SimPanel::kPanelAbsent;
  ProofrunUnit unit(config);
  unit.start({"run", "noanalog"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : FP init error"));
  // The test's own lines come from its thread, the row from the runner's: either may be first.
  EXPECT_TRUE(qntest::waitUntil("the init error lines", [&] {
    const std::string out = unit.output();
    return out.find("Frontpanel init error ") != std::string::npos &&
           out.find("\nFP init error -") != std::string::npos;
  })) << unit.output();
  std::vector<std::string> errors;
  ASSERT_TRUE(qntest::waitUntil(
      "three error tones",
      [&] {
        errors.clear();
        for (const std::string& t : unit.tones()) {
          if (t.rfind("beeper tone 500 Hz 1000 ms", 0) == 0) errors.push_back(t);
        }
        return errors.size() >= 3;
      },
      10s));
  for (size_t i = 1; i < errors.size(); ++i) {
    EXPECT_GE(ProofrunUnit::toneTime(errors[i]) - ProofrunUnit::toneTime(errors[i - 1]), 1990);
  }
  // Without a panel the display test never ends, so the runner draws nothing.
  EXPECT_EQ(SimPanel::dataBytes(), 0u);
}

TEST(ProofrunFrontpanel, NoConsoleMeansNoBeeperAndNoKeyTest) {
  ProofrunUnit unit(SimPanelConfig{}, false);
  unit.start({"run", "noanalog"});
  ASSERT_TRUE(unit.waitForLine("Frontpanel   : Beeper init error"));
  EXPECT_TRUE(unit.waitForLine("FP init error 0"));
  unit.panel().use(3);
  EXPECT_TRUE(qntest::staysFalse(
      "a key", [&] { return unit.hasLine("Key 3"); }, 1s));
  EXPECT_TRUE(unit.tones().empty());
}

}  // namespace
