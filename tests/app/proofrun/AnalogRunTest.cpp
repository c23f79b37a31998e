// The analog test end to end through proofrun on the tests' sound card, in real time:
// the operator pulls the loop cable for the silence check and plugs it for the sweep.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "support/AlsaStandIn.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;
using qntest::AlsaStandIn;

constexpr auto kWholeTest = 200s;

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The output's lines that start with prefix and hold part.
int lines(const ProofrunUnit& unit, const std::string& prefix, const std::string& part) {
  int n = 0;
  for (const std::string& line : unit.lines()) {
    n += line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos;
  }
  return n;
}

SimPanelConfig board(uint8_t type, uint8_t version) {
  SimPanelConfig config;
  config.typeAtD000 = type;
  config.versionAtD000 = version;
  return config;
}

// Starts the run with the cable out and plugs it once the silence has been checked.
void runToTheSweep(ProofrunUnit& unit, AlsaStandIn& card, const std::vector<std::string>& args) {
  card.set("loop_cable", 0);
  unit.start(args);
  ASSERT_TRUE(unit.waitForLine("Check for loopback audio", 60s));
  EXPECT_TRUE(unit.waitForLine("Audio        : Voltages, loopback"));
  card.set("loop_cable", 1);
  ASSERT_TRUE(unit.waitForLine("Analyze loopback audio", 30s));
}

TEST(ProofrunAnalog, LineLevelOnTheAesEbuBoardPasses) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  ProofrunUnit unit;
  AlsaStandIn card;
  runToTheSweep(unit, card, {"run", "nomicboost"});
  for (const char* line : {"AES/EBU hardware detected: 1", "Line input level selected.",
                           "Nominal input swing = -18 dB", "Output swing -6 dB = RMS -9.0103 dB",
                           "Expected input RMS = -9.0103 dB (-11.0103 .. -7.0103)"}) {
    EXPECT_TRUE(unit.waitForLine(line, 5s)) << line;
  }
  // Line level: no amplifier, and on this board the switches are the CPLD's.
  EXPECT_EQ(SimPanel::outputs() & 0x33, 0);
  ASSERT_TRUE(unit.waitForLine("Audio        : OK", kWholeTest));
  // Four sweeps of seven frequencies passed; on a loaded machine a late wake-up can cost an
  // underrun and with it a sweep, which the test then repeats.
  const std::string all = unit.output();
  EXPECT_GE(count(all, "   OK   OK"), 28) << all;
  EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "24,24");
}

TEST(ProofrunAnalog, MicrophoneLevelOnTheAnalogBoardPasses) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  ProofrunUnit unit(board(1, 9));
  AlsaStandIn card;
  card.set("loop_gain_db", -6.74);
  runToTheSweep(unit, card, {"run"});
  EXPECT_TRUE(unit.hasLine("AES/EBU hardware detected: 0"));
  EXPECT_TRUE(unit.hasLine("Microphone input level selected, loop gain = -6.74 dB"));
  EXPECT_TRUE(unit.hasLine("Nominal input swing = -24.74 dB"));
  EXPECT_TRUE(unit.waitForLine("Expected input RMS = -15.7503 dB (-17.7503 .. -13.7503)"));
  // The microphone amplifiers are on while the test runs (their switches read off).
  EXPECT_EQ(AlsaStandIn::controlValues("MicBoost Playback Switch"), "off,off");
  EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "8,8");
  EXPECT_EQ(AlsaStandIn::controlValues("Headphone Playback Volume"), "100,100");
  EXPECT_EQ(AlsaStandIn::controlValues("Line Out Playback Volume"), "127,127");
  ASSERT_TRUE(unit.waitForLine("Audio        : OK", kWholeTest));
  EXPECT_GE(count(unit.output(), "   OK   OK"), 28) << unit.output();
  EXPECT_EQ(AlsaStandIn::controlValues("MicBoost Playback Switch"), "on,on");
  EXPECT_EQ(AlsaStandIn::controlValues("Phantom Playback Switch"), "off,off");
  EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "0,0");
}

TEST(ProofrunAnalog, CableInOrOffsetInputsKeepTheSilenceCheck) {
  struct Case {
    const char* what;
    bool cable;
    double dc;
    const char* row;
  };
  const Case cases[] = {
      {"cable not pulled", true, 0.0, "Audio        : Silence/DC"},
      {"DC offset of -40 dB", false, 0.01, "Audio        : Silence/DC -922.0 -922.0 5.0 5.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProofrunUnit unit(board(1, 9));
    AlsaStandIn card;
    card.set("loop_cable", c.cable ? 1 : 0);
    card.set("loop_dc", c.dc);
    unit.start({"run", "nomicboost"});
    ASSERT_TRUE(qntest::waitUntil(
        "the silence check's row",
        [&] {
          const std::string out = unit.output();
          return count(out, "Silence: RMS=") >= 3 && out.find(c.row) != std::string::npos;
        },
        30s))
        << unit.output();
    EXPECT_TRUE(qntest::staysFalse(
        "the loopback phase",
        [&] { return unit.output().find("Check for loopback audio") != std::string::npos; }, 12s,
        200ms))
        << unit.output();
  }
}

TEST(ProofrunAnalog, WithoutTheLoopThePhantomPowerAlternates) {
  ProofrunUnit unit(board(2, 1));
  AlsaStandIn card;
  card.set("loop_cable", 0);
  unit.start({"run", "nomicboost"});
  ASSERT_TRUE(unit.waitForLine("Audio        : Voltages, loopback", 60s));
  // On this board the phantom power is bit 4 (input 1) and bit 5 (input 2) of the CPLD.
  EXPECT_TRUE(qntest::waitUntil(
      "phantom power on input 1 alone", [] { return (SimPanel::outputs() & 0x30) == 0x10; }, 10s));
  EXPECT_TRUE(qntest::waitUntil(
      "phantom power on input 2 alone", [] { return (SimPanel::outputs() & 0x30) == 0x20; }, 10s));
  EXPECT_FALSE(unit.hasLine("Analyze loopback audio"));
}

TEST(ProofrunAnalog, AttenuatedFrequencyFailsEverySweep) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  ProofrunUnit unit(board(1, 9));
  AlsaStandIn card;
  card.set("loop_peak_hz", 12000);
  card.set("loop_peak_db", -12);
  runToTheSweep(unit, card, {"run", "nomicboost"});
  ASSERT_TRUE(qntest::waitUntil(
      "two sweeps", [&] { return count(unit.output(), "19000 Hz RMSdc") >= 2; }, 60s));
  const std::string out = unit.output();
  EXPECT_GE(count(out, "12000 Hz RMSdc"), 2);
  EXPECT_EQ(lines(unit, "12000 Hz RMSdc", "  BAD  BAD"), count(out, "12000 Hz RMSdc")) << out;
  EXPECT_EQ(count(out, "  BAD"), 2 * count(out, "12000 Hz RMSdc")) << out;
  EXPECT_NE(out.find("Audio        : Loop gain (line) "), std::string::npos) << out;
  EXPECT_EQ(out.find("Audio        : OK"), std::string::npos) << out;
}

TEST(ProofrunAnalog, OneFailedSweepDelaysThePassBySweep) {
  QN_SKIP_SWEEP_UNDER_TRACER();
  ProofrunUnit unit(board(1, 9));
  AlsaStandIn card;
  runToTheSweep(unit, card, {"run", "nomicboost"});
  // The second sweep's 12000 Hz is attenuated.
  ASSERT_TRUE(qntest::waitUntil(
      "the second sweep", [&] { return count(unit.output(), "   25 Hz RMSdc") >= 2; }, 40s));
  card.set("loop_peak_hz", 12000);
  card.set("loop_peak_db", -12);
  ASSERT_TRUE(qntest::waitUntil(
      "the third sweep", [&] { return count(unit.output(), "   25 Hz RMSdc") >= 3; }, 40s));
  card.set("loop_peak_hz", 0);
  ASSERT_TRUE(unit.waitForLine("Audio        : OK", kWholeTest));
  const std::string out = unit.output();
  EXPECT_EQ(count(out, "   25 Hz RMSdc"), 5) << out;
  EXPECT_EQ(lines(unit, "12000 Hz RMSdc expect = -9.0103", "  BAD  BAD"), 1) << out;
  EXPECT_EQ(count(out, "  BAD"), 2) << out;
}

}  // namespace
