// The built core and hardware with the tests' sound card: the codec mixer that hardware
// opens on "default" is the card's, and amixer shows the values its defaults give;
// without the card setting the mixer opens nothing, and nothing of the machine's sound.
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "HardwareProcess.h"
#include "support/AlsaStandIn.h"
#include "support/CoreUnit.h"

namespace {

using qntest::AlsaStandIn;
using namespace hwtest;
using qntest::u32;

// Polls amixer until the control shows the value.
::testing::AssertionResult shows(const std::string& name, const std::string& value) {
  if (qntest::waitUntil([&] { return AlsaStandIn::controlValues(name) == value; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is " << AlsaStandIn::controlValues(name);
}

TEST(HardwareMixer, OpensTheCardOfTheSettingAndSetsItsDefaults) {
  QN_IN_PRIVATE_NETWORK();
  AlsaStandIn card;
  HardwareUnit hw;
  // The simulated board's CPLD is of type 2: the mixer runs line-level-only, the input
  // gains are tripled and the CPLD, not the codec, switches the microphone stage and the
  // phantom power. The other controls keep the defaults.
  for (const auto& [name, value] : AlsaStandIn::codecDefaults()) {
    if (name.rfind("Line Out", 0) == 0 || name.rfind("Headphone", 0) == 0 ||
        name == "Line In Level Capture Volume" || name == "Line In Capture Switch") {
      EXPECT_TRUE(shows(name, value));
    }
  }
  // Input 1 at line level with gain 30, input 2 a microphone with phantom power, gain 20.
  hw.variables(item(41, 'l', u32(0)) + item(42, 'l', u32(2)) + item(43, 'l', u32(20)) +
               item(87, 'l', u32(30)));
  EXPECT_TRUE(shows("Line In Capture Volume", "90,60")) << hw.output();
  EXPECT_TRUE(shows("Line In Level Capture Volume", "0,0"));
  EXPECT_EQ("off,off", AlsaStandIn::controlValues("MicBoost Playback Switch"));
  EXPECT_EQ("off,off", AlsaStandIn::controlValues("Phantom Playback Switch"));
  EXPECT_FALSE(hw.unit.log().contains("ALSA mixer")) << hw.output();
}

TEST(HardwareMixer, WithoutTheSettingTheMixerOpensNothing) {
  QN_IN_PRIVATE_NETWORK();
  AlsaStandIn card(false);
  qntest::UnitRoot scratch;
  const std::string trace = scratch.real("/tmp/strace.out");
  const bool traced = qntest::tracedItself();
  HardwareOptions options;
  if (!traced)
    options.launcher = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=open,openat", "-o", trace};
  HardwareUnit hw(options);
  EXPECT_TRUE(hw.unit.log().waitFor("Cannot init ALSA mixer, error -8449")) << hw.output();
  if (traced) return;
  std::ifstream in(trace);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(std::string::npos, all.str().find("openat(")) << "the trace has the run";
  EXPECT_EQ(std::string::npos, all.str().find("/dev/snd"));
}

}  // namespace
