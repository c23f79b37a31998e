// The PCM wrappers against alsa-lib's own "null" device and against the tests' sound
// card (its busy switch, its underruns, its real-time pace), and the tone procedures.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "QNFTlib/pcm/QNTalsaPCMbase.h"
#include "QNFTlib/pcm/QNTpcmErrors.h"
#include "QNFTlib/pcm/QNTpcmTools.h"
#include "QNFTlib/pcm/QNTsampleBuf.h"
#include "QNFTlib/print/QNTastrs.h"
#include "support/AlsaStandIn.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNpcmError;
using qntest::AlsaStandIn;

constexpr const char* kCardPcm = "qnstand:0,0";  // the analog loop: 4 or 6 outputs
constexpr const char* kCardAes = "qnstand:0,1";  // two channels either way

// alsa-lib's "null" device comes from its own configuration, which the tests' card
// configuration replaces: while this lives, alsa-lib reads its own files.
class OwnAlsaConfig {
 public:
  // The old value is copied into a std::string before unsetenv, because the pointer from getenv
  // may not outlive a change of the environment. had_ keeps a variable that was set but empty
  // apart from one that was not set at all.
  OwnAlsaConfig() {
    if (const char* p = std::getenv("ALSA_CONFIG_PATH")) saved_ = p, had_ = true;
    unsetenv("ALSA_CONFIG_PATH");
  }
  // A variable that was absent before stays absent; only one that was there is put back.
  ~OwnAlsaConfig() {
    if (had_) setenv("ALSA_CONFIG_PATH", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// No device is opened in this test. The calls must give their error from the object's own state,
// and a refused open must leave it closed.
TEST(AlsaPCM, ArgumentsAndStateBeforeADeviceIsOpen) {
  QNTalsaPCMplay play;
  QNTsampleBuf16 buffer(48000, 2, 10);
  EXPECT_EQ(play.open(""), kBadArgument);
  EXPECT_EQ(play.open(nullptr), kBadArgument);
  EXPECT_FALSE(play.isOpen());
  EXPECT_EQ(play.configure(48000, 2, false, 100, QNTalsaPCMbase::kS16), kNotOpen);
  EXPECT_EQ(play.setBlocking(true), kNotOpen);
  // A new object is non-blocking, so asking for that mode changes nothing and succeeds without a
  // device, while the line before needs one.
  EXPECT_EQ(play.setBlocking(false), 0);  // already so
  EXPECT_EQ(play.drain(), kNotOpen);
  EXPECT_EQ(play.write16(buffer), kNotOpen);
  EXPECT_EQ(play.read16(buffer), kNotOpen);
  EXPECT_EQ(play.writeFrames(buffer.data(), 1), kNotOpen);
  EXPECT_EQ(play.latencyMs(), 0);
}

TEST(AlsaPCM, NullDevice) {
  // Declared first, so the environment is changed before the first open and restored only after
  // both PCM objects have been destroyed.
  OwnAlsaConfig own;
  QNTalsaPCMplay play;
  ASSERT_EQ(play.open("null"), 0);
  EXPECT_FALSE(play.blocking());
  // Two values outside the known sample formats. The valid call that follows shows that a refused
  // configure leaves the device open and ready to be configured.
  EXPECT_EQ(play.configure(48000, 2, true, 100, 4), kBadFormat);
  EXPECT_EQ(play.configure(48000, 2, true, 100, -1), kBadFormat);
  ASSERT_EQ(play.configure(48000, 2, true, 100, QNTalsaPCMbase::kS16), 0);
  EXPECT_EQ(play.rate(), 48000u);
  EXPECT_EQ(play.channels(), 2u);
  EXPECT_GT(play.bufferFrames(), 0u);
  // Latency follows from the buffer the device granted, not from the 100 ms asked for: 4800 frames
  // at 48000 Hz would give 4800 * 1000 / 48000 = 100, with fractions cut off.
  EXPECT_EQ(play.latencyMs(), static_cast<int>(play.bufferFrames() * 1000 / 48000));

  QNTsampleBuf16 buffer(48000, 2, 10);
  // With position at length there is nothing left to send, so the write returns 0 and must not
  // move the position.
  buffer.position = buffer.length;
  EXPECT_EQ(play.write16(buffer), 0);
  EXPECT_EQ(buffer.position, buffer.length);
  // A length of 0 selects the whole buffer and also rewinds the position, so the next write has
  // 480 frames to offer.
  buffer.setLength(0);
  EXPECT_GE(play.write16(buffer), 0);
  EXPECT_GT(buffer.position, 0u);
  EXPECT_EQ(play.writeFrames(buffer.data(), -1), kBadArgument);
  EXPECT_EQ(play.writeFrames(nullptr, 1), kBadArgument);
  // Writing no frames is allowed once the pointer and the count are valid; recordFrames below
  // refuses a count of 0.
  EXPECT_EQ(play.writeFrames(buffer.data(), 0), 0);
  EXPECT_EQ(play.setBlocking(true), 0);
  EXPECT_TRUE(play.blocking());
  // Draining must hand back the blocking mode that was set before it.
  EXPECT_EQ(play.drain(), 0);
  EXPECT_TRUE(play.blocking());
  play.close();
  EXPECT_FALSE(play.isOpen());
  EXPECT_EQ(play.rate(), 0u);

  QNTalsaPCMreco record;
  ASSERT_EQ(record.open("null"), 0);
  ASSERT_EQ(record.configure(48000, 2, true, 100, QNTalsaPCMbase::kS32), 0);
  QNTsampleBuf32 wide(48000, 2, 10);
  EXPECT_GE(record.read32(wide), 0);
  EXPECT_EQ(record.recordFrames(wide.data(), 0), kBadArgument);
  EXPECT_EQ(record.recordFrames(nullptr, 5), kBadArgument);
  // The object was closed above, so this is a fresh open. An unknown name gives kOpenFailed,
  // unlike an empty name, which is a bad argument.
  EXPECT_EQ(play.open("no-such-device-here"), kOpenFailed);
}

class AlsaPCMCard : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the unit root exists for the
  // whole life of the card.
  qntest::UnitRoot root_;
  AlsaStandIn card_;
};

TEST_F(AlsaPCMCard, BusyDeviceSaysSo) {
  card_.set("busy", 1);
  QNTalsaPCMplay play;
  EXPECT_EQ(play.open(kCardPcm), kBusy);
  EXPECT_FALSE(play.isOpen());
  // The same object must be able to open the device after its first attempt failed.
  card_.set("busy", 0);
  EXPECT_EQ(play.open(kCardPcm), 0);
}

TEST_F(AlsaPCMCard, ShortNonBlockingWritesAndAnUnderrunFollowedByPrepare) {
  QNTalsaPCMplay play;
  ASSERT_EQ(play.open(kCardPcm), 0);
  // 200 ms at 48000 Hz is 9600 frames, while the sample buffer below holds 48000, so one
  // non-blocking write cannot take it all.
  ASSERT_EQ(play.configure(48000, 4, false, 200, QNTalsaPCMbase::kS16), 0);
  EXPECT_NEAR(play.latencyMs(), 200, 25);
  QNTsampleBuf16 buffer(48000, 4, 1000);
  double phase = 0;
  buffer.sine(1000, -6, phase, 0xF);
  // The device takes what fits in its buffer, then nothing until it has played some.
  const long left = play.write16(buffer);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, static_cast<long>(buffer.frames));
  // The result of a write is the number of frames still to send, and position marks where the next
  // call goes on.
  EXPECT_EQ(static_cast<long>(buffer.length - buffer.position), left);
  // Called at once, before the card has made room, so the same remainder comes back.
  EXPECT_EQ(play.write16(buffer), left);
  // A while later it takes more.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // 120 ms of playing frees up to 5760 frames, so the remainder must shrink.
  EXPECT_LT(play.write16(buffer), left);

  card_.set("underrun", 1);
  long result = 0;
  // The underrun shows up in a later write, not at the moment the switch is set, so writes are
  // repeated until one reports it or three seconds have passed.
  EXPECT_TRUE(qntest::waitUntil(
      [&] {
        result = play.write16(buffer);
        return result == kUnderrun;
      },
      std::chrono::seconds(3)));
  // After an underrun ALSA accepts no more frames until the stream is prepared again. The position
  // survives, so the next write continues from it.
  EXPECT_EQ(play.prepare(), 0);
  const uint32_t before = buffer.position;
  EXPECT_GE(play.write16(buffer), 0);
  EXPECT_GT(buffer.position, before);
}

TEST_F(AlsaPCMCard, ToneProcedures) {
  QNTastrs out;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(QNFplayTone16(kCardAes, out, 300), 0);
  // The call must last about as long as the tone and not return once the samples are queued; 50 ms
  // are allowed for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
  EXPECT_EQ(std::string(out.text()), "96000 in buffer\n");

  QNTastrs errors;
  EXPECT_EQ(QNFplayTone16("", errors, 300), kBadArgument);
  EXPECT_EQ(std::string(errors.text()), "PCM open error -9148\n");

  // The analog outputs take neither two channels nor 32-bit samples.
  QNTastrs wide;
  // Already set, so the calls that are meant to fail early depend on no other thread to end them.
  std::atomic<bool> stop{true};
  EXPECT_EQ(QNFplayTone32(kCardPcm, wide, &stop), kCallFailed);
  EXPECT_EQ(std::string(wide.text()), "PCM configure error -9149\n");

  QNTastrs loop;
  // The first name is the recording device and the second the playback device. With one of them
  // empty, the prefix of the message tells which open failed.
  EXPECT_EQ(QNFrecordToPlayback(kCardPcm, "", loop, &stop), kBadArgument);
  EXPECT_EQ(std::string(loop.text()), "Playback PCM open error -9148\n");
  QNTastrs capture;
  EXPECT_EQ(QNFrecordToPlayback("", kCardAes, capture, &stop), kBadArgument);
  EXPECT_EQ(std::string(capture.text()), "Recording PCM open error -9148\n");
  // The copy loop runs until this flag turns true. The thread holds it by reference, so it has to
  // be joined before the flag goes out of scope.
  std::atomic<bool> later{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    later = true;
  });
  QNTastrs running;
  EXPECT_EQ(QNFrecordToPlayback(kCardPcm, kCardAes, running, &later), 0);
  stopper.join();
  EXPECT_EQ(std::string(running.text()).find("error"), std::string::npos) << running.text();
}

}  // namespace
