// The AES/EBU test on the tests' sound card and its receiver model, on a clock the test
// moves: each 100 ms pause of the test moves the library clock by 100 ms, so that every
// 5-s hold is counted exactly. The receiver locks at once (no lock delay); the cable and
// the receiver's faults are switched from the pauses, at a chosen moment of the test.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "platform/audio/AlsaCard.h"
#include "proofrun/hwtest/R7STaesebu.h"
#include "support/AlsaStandIn.h"
#include "support/HandTicks.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using qntest::AlsaStandIn;

// One status text and the clock's time when the test had written it.
struct Change {
  int64_t us;
  std::string text;
};

// What the pauses do; used from the test thread only while it runs.
struct Pauses {
  qntest::HandTicks* clock = nullptr;
  R7STaesebu* test = nullptr;
  std::function<void(int pause, const std::string& status)> onPause;
  std::vector<Change> changes;
  int count = 0;
  int stopAt = 0;  // the pause at which the test is asked to stop, 0: none
};
Pauses* gPauses = nullptr;

void movingPause(int64_t us) {
  Pauses& p = *gPauses;
  const std::string status = p.test->status().text();
  if (p.changes.empty() || p.changes.back().text != status)
    p.changes.push_back({QNFtickUs(), status});
  ++p.count;
  if (p.onPause) p.onPause(p.count, status);
  if (p.count == p.stopAt) (void)p.test->start(false);
  p.clock->now += static_cast<int32_t>(us / 10000);
  std::this_thread::sleep_for(100us);
}

// The PCM calls of the card, of which the playback open can be made to fail, or all of
// them made to succeed without a card.
class Calls : public QNTpcmCalls {
 public:
  bool failPlayback = false;
  bool noCard = false;

  int open(Handle* pcm, const char* name, bool capture, bool nonBlocking) override {
    if (noCard) {
      *pcm = this;
      return 0;
    }
    if (!capture && failPlayback) return -16;
    return real().open(pcm, name, capture, nonBlocking);
  }
  int close(Handle pcm) override { return noCard ? 0 : real().close(pcm); }
  int nonblock(Handle pcm, bool on) override { return noCard ? 0 : real().nonblock(pcm, on); }
  int setParams(Handle pcm, int f, unsigned c, unsigned r, bool s, unsigned l) override {
    return noCard ? 0 : real().setParams(pcm, f, c, r, s, l);
  }
  int getParams(Handle pcm, unsigned long* b, unsigned long* p) override {
    return noCard ? 0 : real().getParams(pcm, b, p);
  }
  int setRateNear(Handle pcm, unsigned* rate) override {
    if (!noCard) rates.push_back(*rate);
    return noCard ? 0 : real().setRateNear(pcm, rate);
  }
  int prepare(Handle pcm) override { return noCard ? 0 : real().prepare(pcm); }
  int drain(Handle pcm) override { return noCard ? 0 : real().drain(pcm); }
  int start(Handle pcm) override { return noCard ? 0 : real().start(pcm); }
  long writei(Handle pcm, const void* f, unsigned long n) override {
    return noCard ? 0 : real().writei(pcm, f, n);
  }
  long readi(Handle pcm, void* f, unsigned long n) override {
    return noCard ? 0 : real().readi(pcm, f, n);
  }

  std::vector<unsigned> rates;
};

class AesebuTest : public ::testing::Test {
 public:
  void SetUp() override {
    (void)QNFptinit("test");
    card_.set("aes_lock_delay_ms", 0);
    card_.set("aes_cable", 0);
    pauses_.clock = &clock_;
    pauses_.test = &aes_;
    gPauses = &pauses_;
  }
  void TearDown() override { gPauses = nullptr; }

  // Runs the test to its end (or its stop): false when it did not end in time.
  ::testing::AssertionResult run(std::chrono::milliseconds deadline = 120s) {
    ::testing::internal::CaptureStdout();
    if (aes_.start(true) != 0) return ::testing::AssertionFailure() << "not started";
    const ::testing::AssertionResult ended = qntest::waitUntil(
        "the end of the test", [&] { return !aes_.isActive(); }, deadline);
    if (!ended) (void)aes_.start(false);
    aes_.join();
    printed_ = ::testing::internal::GetCapturedStdout();
    return ended;
  }
  // Plugs the cable once the test asks for the first lock.
  void plugWhenAsked() {
    pauses_.onPause = [this](int, const std::string& status) {
      if (status == "Wait for 32000 Hz 'LOCK'") card_.set("aes_cable", 1);
    };
  }
  // The seconds from the first change to each change, and its text.
  std::vector<std::pair<double, std::string>> timeline() const {
    std::vector<std::pair<double, std::string>> t;
    for (const Change& c : pauses_.changes)
      t.emplace_back((c.us - pauses_.changes.front().us) / 1e6, c.text);
    return t;
  }
  int lostLocks() const {
    int n = 0;
    for (size_t at = printed_.find("Lost lock\r\n"); at != std::string::npos;
         at = printed_.find("Lost lock\r\n", at + 1))
      ++n;
    return n;
  }

  qntest::UnitRoot root_;
  AlsaStandIn card_;
  qntest::HandTicks clock_;
  Calls calls_;
  R7STaesebu aes_{calls_, movingPause};
  Pauses pauses_;
  std::string printed_;
};

using Timeline = std::vector<std::pair<double, std::string>>;

TEST_F(AesebuTest, EachRateIsHeldForFiveSecondsInTurn) {
  plugWhenAsked();
  ASSERT_TRUE(run());
  // 5 s without lock; then at each rate the first locked poll, 100 ms after the change,
  // and 5 s of lock.
  const Timeline want = {{0.0, "Wait for cable unplugged"},
                         {5.0, "Wait for 32000 Hz 'LOCK'"},
                         {10.1, "Wait for 44100 Hz 'LOCK'"},
                         {15.2, "Wait for 48000 Hz 'LOCK'"},
                         {20.4, "OK"}};
  EXPECT_EQ(timeline(), want);
  EXPECT_EQ(aes_.state(), R7STaesebu::kPassed);
  EXPECT_STREQ(aes_.status().text(), "OK");
  EXPECT_EQ(lostLocks(), 0) << printed_;
  // The playback rate followed the transmitter, which ends at 48000 Hz in the consumer
  // format (the receiver's byte 3 says 48000).
  EXPECT_EQ(calls_.rates, (std::vector<unsigned>{32000, 44100, 48000}));
  EXPECT_EQ(AlsaStandIn::controlValues("IEC958 Playback TXC SPdif"), "0");
  EXPECT_EQ(AlsaStandIn::controlValues("IEC958 Capture RXP Status"), "9");
}

TEST_F(AesebuTest, ACablePluggedFromTheStartKeepsTheFirstText) {
  card_.set("aes_cable", 1);
  pauses_.stopAt = 150;
  ASSERT_TRUE(run());
  EXPECT_EQ(timeline(), (Timeline{{0.0, "Wait for cable unplugged"}}));
  EXPECT_EQ(aes_.state(), R7STaesebu::kUnplugged);
}

TEST_F(AesebuTest, AReceiverOnAnotherRateMakesNoProgress) {
  card_.set("aes_wrong_rate", 1);  // 32000 Hz sent, 44100 Hz received
  plugWhenAsked();
  pauses_.stopAt = 200;
  ASSERT_TRUE(run());
  EXPECT_EQ(timeline(),
            (Timeline{{0.0, "Wait for cable unplugged"}, {5.0, "Wait for 32000 Hz 'LOCK'"}}));
  EXPECT_EQ(aes_.state(), 1);
  EXPECT_EQ(lostLocks(), 0) << printed_;
}

TEST_F(AesebuTest, ALockLostJustBeforeTheFiveSecondsStartsThemAgain) {
  // The lock at 32000 Hz starts at pause 52 (5.1 s); the read 4.9 s later loses it.
  pauses_.onPause = [this](int pause, const std::string& status) {
    if (status == "Wait for 32000 Hz 'LOCK'") card_.set("aes_cable", 1);
    if (pause == 100) card_.set("aes_lock_drop", 1);
  };
  pauses_.stopAt = 170;
  ASSERT_TRUE(run());
  EXPECT_EQ(timeline(), (Timeline{{0.0, "Wait for cable unplugged"},
                                  {5.0, "Wait for 32000 Hz 'LOCK'"},
                                  {15.1, "Wait for 44100 Hz 'LOCK'"}}));
  EXPECT_EQ(lostLocks(), 1) << printed_;
}

TEST_F(AesebuTest, FailuresEndTheTestWithTheirTexts) {
  struct Case {
    const char* text;
    std::function<void(AesebuTest&)> arrange;
  };
  const Case cases[] = {
      {"Cannot open 'hw:0,1' capture", [](AesebuTest& t) { t.card_.set("busy", 2); }},
      {"Cannot open 'hw:0,1' playback", [](AesebuTest& t) { t.calls_.failPlayback = true; }},
      {"Cannot get AES lock status", [](AesebuTest& t) { t.card_.set("aes_read_fail", 1); }},
      {"Cannot get AES stream info",
       [](AesebuTest& t) {
         t.pauses_.onPause = [&t](int, const std::string& status) {
           if (status == "Wait for 32000 Hz 'LOCK'") t.card_.set("aes_read_fail", 1);
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same test object, started again with the card's faults of this case alone.
    card_.set("busy", 0);
    card_.set("aes_read_fail", 0);
    card_.set("aes_cable", 0);
    calls_.failPlayback = false;
    pauses_ = Pauses{&clock_, &aes_, nullptr, {}, 0, 300};
    c.arrange(*this);
    ASSERT_TRUE(run());
    EXPECT_STREQ(aes_.status().text(), c.text);
    EXPECT_LT(pauses_.count, 300) << "it ended by itself";
  }
}

TEST_F(AesebuTest, ATransmitterThatCannotBeSetEndsTheTest) {
  // The PCM device opens, but the card of its controls is not there (the fixture's
  // stand-in puts the setting back).
  setenv(platform::kAlsaCardVariable, "nosuchcard", 1);
  calls_.noCard = true;
  ASSERT_TRUE(run());
  EXPECT_STREQ(aes_.status().text(), "SR config error -1");
  EXPECT_EQ(pauses_.count, 0);
}

}  // namespace
