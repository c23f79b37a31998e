// The analog test's whole state machine on a loop without real time (FakeLoop): the
// codec's mixer on the tests' sound card, read back with amixer, and on the board with
// the AES/EBU interface the input switches in the simulated CPLD's register.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FakeLoop.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "platform/portio/sim/SimPanel.h"
#include "proofrun/hwtest/R7STaudio.h"
#include "support/AlsaStandIn.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::SimPanel;
using platform::SimPanelConfig;
using qntest::AlsaStandIn;

// The requested length is ignored: a pause costs about 50 µs of real time, so the state machine
// runs through its waits quickly yet still gives other threads a turn.
void quickPause(int64_t) { std::this_thread::sleep_for(50us); }

// The cable functions compare the buffer's number with this, so buffers 0 to 12 are silent and 13
// is the first one with the cable in.
constexpr int kSilentBuffers = 13;  // five to warm up, eight silent checks
// Bits 0 and 1 of the CPLD outputs, both set during a sweep at microphone level on the type 2
// board.
constexpr uint8_t kAmplifiers = 0x03;
constexpr uint8_t kPhantoms = 0x30;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)QNFptinit("test"); }

  // Call it before the R7STaudio is started. Type 1 boards switch their inputs through the codec's
  // mixer, type 2 boards through the CPLD register. Fields not set here go back to the defaults of
  // SimPanelConfig.
  void board(uint8_t type, uint8_t version) {
    SimPanelConfig config;
    config.typeAtD000 = type;
    config.versionAtD000 = version;
    SimPanel::configure(config);
  }
  // Acts on the fixture's loop_ alone; a test that builds its own FakeLoop has to set the same
  // function on it.
  void cableAfterSilence() {
    loop_.plugged = [](int buffer) { return buffer >= kSilentBuffers; };
  }
  ::testing::AssertionResult reaches(R7STaudio& audio, int state,
                                     std::chrono::milliseconds deadline = 60s) {
    // Compares for equality, not for "at least": a phase that the test has already left does not
    // count as reached.
    return qntest::waitUntil(
        "state " + std::to_string(state), [&] { return audio.state() == state; }, deadline);
  }
  // The stop request has to come before the join, because a test held in one phase would not end
  // by itself. After the join the thread is done, so state, outputs and printed text no longer
  // change.
  void stop(R7STaudio& audio) {
    (void)audio.start(false);
    audio.join();
  }
  // The search resumes one character after each hit, so "  BAD  BAD" counts as two hits of "
  // BAD", one for each channel.
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Ends the capture that CaptureStdout began. Google Test allows one stdout capture at a time, so
  // each case calls this even when it drops the text. Call it after the join, or the thread's last
  // lines can be missed.
  static std::string printed() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  qntest::UnitRoot root_;
  AlsaStandIn card_;
  FakeLoop loop_;
};

// Runs both input levels on both board types. The switches are checked twice: during the sweep,
// when they must suit the level, and after the join, when they must be back.
TEST_F(AudioTest, CleanLoopPassesAfterFourSweepsOnBothBoards) {
  struct Case {
    bool micBoost;
    uint8_t type, version;
    double loopGainDb;
    unsigned channels, latencyUs;
    const char* levelLine;
    const char* expectLine;
    const char* sweepLine;
  };
  // The expected level is the output's RMS plus the loop gain: -9.0103 - 6.74 = -15.7503 dB,
  // accepted within 2 dB either way, so -17.7503 to -13.7503. In the same way the nominal swing of
  // -18 dB becomes -24.74 dB.
  const Case cases[] = {
      {false, 1, 9, 0.0, 4, 200000, "Line input level selected.",
       "Expected input RMS = -9.0103 dB (-11.0103 .. -7.0103)",
       "12000 Hz RMSdc expect = -9.0103: RMSdc =     -9.01     -9.01   OK   OK"},
      {true, 1, 9, -6.74, 4, 200000, "Microphone input level selected, loop gain = -6.74 dB",
       "Expected input RMS = -15.7503 dB (-17.7503 .. -13.7503)",
       "12000 Hz RMSdc expect = -15.7503: RMSdc =    -15.75    -15.75   OK   OK"},
      {false, 2, 1, 0.0, 6, 100000, "Line input level selected.",
       "Expected input RMS = -9.0103 dB (-11.0103 .. -7.0103)",
       "   25 Hz RMSdc expect = -9.0103: RMSdc =     -9.01     -9.01   OK   OK"},
      {true, 2, 1, -6.74, 6, 100000, "Microphone input level selected, loop gain = -6.74 dB",
       "Nominal input swing = -24.74 dB", "19000 Hz RMSdc expect = -15.7503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelLine + std::to_string(c.type));
    board(c.type, c.version);
    // A new loop for each case, since the counts and the list of opened devices checked below must
    // belong to this case alone.
    FakeLoop loop;
    loop.plugged = [](int buffer) { return buffer >= kSilentBuffers; };
    const double gain = c.loopGainDb;
    loop.gainDb = [gain](int, int) { return gain; };
    ::testing::internal::CaptureStdout();
    R7STaudio audio(c.micBoost, loop, QNTalsaSimple::real(), &quickPause);
    ASSERT_EQ(audio.start(true), 0);
    // The switches below can only be seen in their working position while the test runs, so the
    // sweep must have been reached first.
    ASSERT_TRUE(reaches(audio, R7STaudio::kSweep));
    if (c.type == 2) {
      EXPECT_EQ(SimPanel::outputs() & kAmplifiers, c.micBoost ? kAmplifiers : 0);
    } else {
      // The switch reads inverted: "off,off" means that the microphone amplifiers are on.
      EXPECT_EQ(AlsaStandIn::controlValues("MicBoost Playback Switch"),
                c.micBoost ? "off,off" : "on,on");
      EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), c.micBoost ? "8,8" : "0,0");
    }
    EXPECT_TRUE(reaches(audio, R7STaudio::kPassed));
    audio.join();
    const std::string out = printed();
    EXPECT_EQ(audio.status(), QNTastr("OK"));
    EXPECT_NE(out.find(c.levelLine), std::string::npos) << out;
    EXPECT_NE(out.find(c.expectLine), std::string::npos) << out;
    EXPECT_NE(out.find(c.sweepLine), std::string::npos) << out;
    EXPECT_NE(out.find("Output swing -6 dB = RMS -9.0103 dB"), std::string::npos) << out;
    EXPECT_EQ(count(out, "  BAD"), 0) << out;
    // Each sweep plays one buffer per frequency, so four buffers of 12000 Hz mean four sweeps and
    // no repeat.
    EXPECT_EQ(loop.buffersOf(12000), 4);
    // Two opens in the whole run: the devices stay open from one sweep to the next.
    EXPECT_EQ(loop.opened(), "qnstand:0,0 qnstand:0,0");
    EXPECT_EQ(loop.playChannels(), c.channels);
    EXPECT_EQ(loop.latencyUs(), c.latencyUs);
    EXPECT_EQ(loop.openDevices(), 0);
    // The inputs are left as the test found them.
    EXPECT_EQ(SimPanel::outputs() & (kAmplifiers | kPhantoms), 0);
    if (c.type != 2) {
      EXPECT_EQ(AlsaStandIn::controlValues("MicBoost Playback Switch"), "on,on");
      EXPECT_EQ(AlsaStandIn::controlValues("Phantom Playback Switch"), "off,off");
      EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "0,0");
    } else {
      // On this board the capture volume is 24,24 at either input level; it does not go back to
      // 0,0 as on the type 1 board.
      EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "24,24");
    }
  }
}

// A pass takes four good sweeps, not four in a row. With the second one bad the run is good, bad,
// good, good, good and ends after five. The attenuated tone reads -9.0103 - 12 = -21.01 dB, far
// below the lower limit of -11.0103 dB.
TEST_F(AudioTest, FailedSweepsNeverPassAndDoNotResetTheCount) {
  board(1, 9);
  cableAfterSilence();
  // Only the second sweep's 12000 Hz is attenuated: the fifth sweep passes the test.
  loop_.gainDb = [](int hz, int n) { return hz == 12000 && n == 1 ? -12.0 : 0.0; };
  ::testing::internal::CaptureStdout();
  R7STaudio once(false, loop_, QNTalsaSimple::real(), &quickPause);
  ASSERT_EQ(once.start(true), 0);
  ASSERT_TRUE(reaches(once, R7STaudio::kPassed));
  once.join();
  std::string out = printed();
  EXPECT_EQ(loop_.buffersOf(12000), 5);
  EXPECT_EQ(count(out, "12000 Hz RMSdc expect = -9.0103: RMSdc =    -21.01    -21.01  BAD  BAD"), 1)
      << out;
  EXPECT_EQ(count(out, "  BAD"), 2) << out;

  // Attenuated in every sweep: that line reads BAD each time and the test never passes.
  FakeLoop always;
  always.plugged = [](int buffer) { return buffer >= kSilentBuffers; };
  always.gainDb = [](int hz, int) { return hz == 12000 ? -12.0 : 0.0; };
  ::testing::internal::CaptureStdout();
  R7STaudio never(false, always, QNTalsaSimple::real(), &quickPause);
  ASSERT_EQ(never.start(true), 0);
  // Six sweeps are two more than a clean loop needs, so a test that counted bad sweeps as good
  // would have passed by now.
  ASSERT_TRUE(qntest::waitUntil(
      "six sweeps", [&] { return always.buffersOf(19000) >= 6; }, 60s));
  EXPECT_EQ(never.state(), R7STaudio::kSweep);
  stop(never);
  out = printed();
  EXPECT_EQ(never.state(), R7STaudio::kSweep);
  // At least six, because the thread goes on sweeping between the end of the wait and the stop.
  EXPECT_GE(count(out, "12000 Hz RMSdc expect = -9.0103: RMSdc =    -21.01    -21.01  BAD  BAD"), 6)
      << out;
  // Both channels of each 12000 Hz line, and no other line.
  EXPECT_EQ(count(out, "  BAD"), 2 * count(out, "12000 Hz")) << out;
  const std::string status = never.status().text();
  // rfind from position 0 can only match at the very start, so this checks the prefix.
  EXPECT_EQ(status.rfind("Loop gain (line) ", 0), 0u) << status;
  EXPECT_NE(status.find(" ( 2.0)"), std::string::npos) << status;
}

TEST_F(AudioTest, NoisyOrOffsetInputsKeepTheSilenceCheck) {
  struct Case {
    double dc;
    // Passing here means getting beyond the silence check to the loopback phase; without a cable
    // the test goes no further.
    bool passes;
  };
  // -40 dB of DC misses the margin by 5 dB; -50 dB is within it. A constant input must
  // not make the level without DC undefined.
  const Case cases[] = {{0.01, false}, {-0.01, false}, {0.00316, true}, {0.0, true}};
  // The level is 20 log10 of the offset: 0.01 gives -40 dB, whatever its sign, and 0.00316 gives
  // -50 dB. With the limit at -45 dB the first is 5 dB over and the second 5 dB under.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dc);
    board(1, 9);
    FakeLoop loop;
    loop.plugged = [](int) { return false; };
    loop.dc = c.dc;
    ::testing::internal::CaptureStdout();
    R7STaudio audio(false, loop, QNTalsaSimple::real(), &quickPause);
    ASSERT_EQ(audio.start(true), 0);
    if (c.passes) {
      EXPECT_TRUE(reaches(audio, R7STaudio::kLoopback));
    } else {
      // An input that is silent enough needs 13 buffers, so still being in the silence check after
      // 30 shows a refusal and not a slow start.
      ASSERT_TRUE(qntest::waitUntil(
          "30 buffers", [&] { return loop.buffers() >= 30; }, 60s));
      EXPECT_EQ(audio.state(), R7STaudio::kSilence);
      // Values 2 and 3 are the two channels' excess over the limit, -40 - (-45) = 5 dB, which the
      // status text shows as " 5.0 5.0".
      EXPECT_NEAR(audio.measured(2), 5.0, 0.05);
      EXPECT_NEAR(audio.measured(3), 5.0, 0.05);
      const std::string status = audio.status().text();
      EXPECT_EQ(status.rfind("Silence/DC ", 0), 0u) << status;
      EXPECT_NE(status.find(" 5.0 5.0"), std::string::npos) << status;
    }
    stop(audio);
    (void)printed();
  }
}

// Stops the test at microphone level, so that the amplifiers are in use and finding them off
// afterwards means something. The cable is plugged only for the sweep cases; without it the
// loopback phase cannot move on before the stop.
TEST_F(AudioTest, StopInEachPhaseLeavesTheInputsOff) {
  struct Case {
    uint8_t type, version;
    int phase;
    bool plugged;
  };
  const Case cases[] = {{1, 9, R7STaudio::kSilence, false},  {1, 9, R7STaudio::kLoopback, false},
                        {1, 9, R7STaudio::kSweep, true},     {2, 1, R7STaudio::kSilence, false},
                        {2, 1, R7STaudio::kLoopback, false}, {2, 1, R7STaudio::kSweep, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " in state " + std::to_string(c.phase));
    board(c.type, c.version);
    FakeLoop loop;
    const bool plug = c.plugged;
    loop.plugged = [plug](int buffer) { return plug && buffer >= kSilentBuffers; };
    ::testing::internal::CaptureStdout();
    R7STaudio audio(true, loop, QNTalsaSimple::real(), &quickPause);
    ASSERT_EQ(audio.start(true), 0);
    ASSERT_TRUE(reaches(audio, c.phase));
    // In the loopback phase the phantom power has moved from one input to the other.
    if (c.phase == R7STaudio::kLoopback) {
      // 13 silent buffers and six more, 19 in all, before the stop.
      ASSERT_TRUE(qntest::waitUntil(
          "two phantom switches", [&] { return loop.buffers() >= kSilentBuffers + 6; }, 30s));
    }
    if (c.phase == R7STaudio::kSweep) {
      // One buffer of 100 Hz is enough to know that tones are playing, so the stop falls inside
      // the sweeps.
      ASSERT_TRUE(qntest::waitUntil(
          "a sweep", [&] { return loop.buffersOf(100) >= 1; }, 30s));
    }
    stop(audio);
    const std::string out = printed();
    // A stop has no state of its own: the state stays at the phase that was interrupted.
    EXPECT_EQ(audio.state(), c.phase);
    EXPECT_EQ(loop.openDevices(), 0);
    EXPECT_EQ(SimPanel::outputs() & (kAmplifiers | kPhantoms), 0);
    if (c.type == 2) {
      EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "24,24");
    } else {
      EXPECT_EQ(AlsaStandIn::controlValues("Phantom Playback Switch"), "off,off");
      EXPECT_EQ(AlsaStandIn::controlValues("MicBoost Playback Switch"), "on,on");
      EXPECT_EQ(AlsaStandIn::controlValues("Line In Capture Volume"), "0,0");
    }
  }
}

TEST_F(AudioTest, MissingPiecesEndTheTestWithTheirState) {
  struct Case {
    const char* what;
    // Negative Linux error numbers which the loop returns from its open or parameter call; 0 lets
    // the call succeed.
    int openError, paramsError;
    bool portAccess, card;
    int state;
    const char* status;
  };
  const Case cases[] = {
      {"busy device", -16, 0, true, true, R7STaudio::kPcmOpenError, "ALSA PCM open error"},
      {"no device", -2, 0, true, true, R7STaudio::kPcmOpenError, "ALSA PCM open error"},
      {"bad parameters", 0, -22, true, true, R7STaudio::kPcmConfigError, "ALSA PCM init error"},
      {"no port access", 0, 0, false, true, R7STaudio::kNoCpld, "Motherboard CPLD not detected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimPanelConfig config;
    if (!c.portAccess) config.faults = SimPanel::kNoPortAccess;
    // Configured anew for each case, so that a fault set for one does not reach the next.
    SimPanel::configure(config);
    FakeLoop loop;
    loop.openError = c.openError;
    loop.paramsError = c.paramsError;
    ::testing::internal::CaptureStdout();
    R7STaudio audio(false, loop, QNTalsaSimple::real(), &quickPause);
    EXPECT_EQ(audio.status(), QNTastr("Not running"));
    ASSERT_EQ(audio.start(true), 0);
    // No stop request is needed: each of these errors ends the thread by itself.
    audio.join();
    (void)printed();
    EXPECT_EQ(audio.state(), c.state);
    EXPECT_EQ(audio.status(), QNTastr(c.status));
    // Matters most for the bad parameters, where the open had succeeded and the device has to be
    // closed again on the way out.
    EXPECT_EQ(loop.openDevices(), 0);
  }
}

TEST(AudioNoCard, MixerThatCannotOpenEndsTheTest) {
  (void)QNFptinit("test");
  qntest::UnitRoot root;
  AlsaStandIn card(false);
  SimPanel::configure(SimPanelConfig{});
  FakeLoop loop;
  ::testing::internal::CaptureStdout();
  R7STaudio audio(false, loop, QNTalsaSimple::real(), &quickPause);
  ASSERT_EQ(audio.start(true), 0);
  audio.join();
  const std::string out = (std::fflush(stdout), ::testing::internal::GetCapturedStdout());
  EXPECT_EQ(audio.state(), R7STaudio::kMixerError);
  EXPECT_EQ(audio.status(), QNTastr("ALSA mixer error"));
  // The board is detected before the mixer is opened, so this line is printed although the test
  // fails.
  EXPECT_NE(out.find("AES/EBU hardware detected: 1"), std::string::npos) << out;
  // The mixer comes before the PCM: after its failure no device has been opened.
  EXPECT_EQ(loop.opened(), "");
}

}  // namespace
