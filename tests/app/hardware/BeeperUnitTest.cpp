// The hardware process's melodies as the simulated console speaker records them: the
// start melody and its timing, message 62 against the sounds mask, a melody with a
// pause, a melody replacing one that plays, and the blocking exit melody.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HardwareProcess.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using namespace hwtest;
using qntest::u32;

struct Request {
  std::string what;  // "tone 222 Hz 250 ms", "silence", ...
  double at;         // ms
};

std::vector<Request> requests(const qntest::UnitRoot& root) {
  std::vector<Request> out;
  for (const std::string& line : root.actions()) {
    if (line.rfind("beeper ", 0) != 0) continue;
    // The last " at " splits the line, and 7 is the length of "beeper ". From "beeper tone 222 Hz
    // 250 ms at 1200.5" come "tone 222 Hz 250 ms" and 1200.5.
    const size_t at = line.rfind(" at ");
    out.push_back({line.substr(7, at - 7), std::atof(line.c_str() + at + 4)});
  }
  return out;
}

// from counts all requests, silences included, so a caller must take it from requests().size() and
// not from a number of tones.
std::vector<Request> tones(const qntest::UnitRoot& root, size_t from = 0) {
  std::vector<Request> out;
  const std::vector<Request> all = requests(root);
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].what.rfind("tone ", 0) == 0) out.push_back(all[i]);
  return out;
}

// Polls until at least count tones (after the first `from` requests) are recorded.
std::vector<Request> waitTones(const qntest::UnitRoot& root, size_t count, size_t from = 0,
                               int timeoutMs = 5000) {
  // Holds the result of the latest poll. After a timeout it can be shorter than count, so callers
  // assert on its size or names before they index it.
  std::vector<Request> t;
  // The callers check the count they need and say what they waited for.
  (void)qntest::waitUntil(
      "tones", [&] { return (t = tones(root, from)).size() >= count; },
      std::chrono::milliseconds(timeoutMs));
  return t;
}

std::vector<std::string> names(const std::vector<Request>& r) {
  std::vector<std::string> out;
  for (const Request& q : r) out.push_back(q.what);
  return out;
}

void melody(QNTudpClient& shell, const std::string& text) {
  // The text goes out with a terminating zero byte. It is built as a one-character string because
  // appending the literal "\0" would add nothing.
  send(shell, u32(62) + text + std::string(1, '\0'), kHardware);
}

constexpr double kSlackMs = 60.0;  // a shared, loaded machine's scheduling

TEST(BeeperUnit, StartMelodyStepsAndTiming) {
  QN_IN_PRIVATE_NETWORK();
  HardwareOptions options;
  options.console = true;
  HardwareUnit hw(options);
  const std::vector<Request> t = waitTones(hw.unit.root(), 2);
  ASSERT_EQ((std::vector<std::string>{"tone 222 Hz 250 ms", "tone 332 Hz 250 ms"}), names(t));
  EXPECT_NEAR(250.0, t[1].at - t[0].at, kSlackMs) << "the first step sounds its full length";
  EXPECT_EQ(std::string::npos, hw.output().find("no sounds available"));
}

TEST(BeeperUnit, RequestedMelodiesFollowTheSoundsMaskAndReplaceEachOther) {
  QN_IN_PRIVATE_NETWORK();
  HardwareOptions options;
  options.console = true;
  HardwareUnit hw(options);
  auto shell = hw.unit.attach(kShell);
  // The start melody must be recorded in full first, or its tones would land behind the mark and
  // count as requested ones.
  ASSERT_EQ(2u, waitTones(hw.unit.root(), 2).size());
  hw.variables(item(18, 'u', u32(1)));
  // The log line shows that the new mask has arrived before the melody is sent. The mask is logged
  // in binary, so 3 appears as 11 further down.
  ASSERT_TRUE(hw.unit.log().waitFor("Sounds mask = 1"));
  size_t mark = requests(hw.unit.root()).size();
  melody(*shell, "c4");
  EXPECT_TRUE(qntest::staysFalse(
      "a melody with the sounds mask 1", [&] { return !tones(hw.unit.root(), mark).empty(); },
      std::chrono::milliseconds(300)));
  hw.variables(item(18, 'u', u32(3)));
  ASSERT_TRUE(hw.unit.log().waitFor("Sounds mask = 11"));
  // A melody with a pause.
  mark = requests(hw.unit.root()).size();
  // Three steps of 250 ms: a tone, a pause and a tone. The pause records no tone, so the two
  // starts lie 250 + 250 = 500 ms apart.
  melody(*shell, "a4-4h4");
  std::vector<Request> t = waitTones(hw.unit.root(), 2, mark);
  ASSERT_EQ((std::vector<std::string>{"tone 222 Hz 250 ms", "tone 332 Hz 250 ms"}), names(t));
  EXPECT_NEAR(500.0, t[1].at - t[0].at, kSlackMs) << "the pause takes its 250 ms";
  EXPECT_TRUE(hw.unit.log().waitFor("Playing a4-4h4"));
  // A second melody while the first plays: silence, then the second from its start.
  mark = requests(hw.unit.root()).size();
  melody(*shell, "a1a1");
  // Waits until the first melody sounds, so that the next one really interrupts it.
  ASSERT_EQ(1u, waitTones(hw.unit.root(), 1, mark).size());
  // Index of the first request made after the first melody's opening tone. The silence that comes
  // with the replacement is expected exactly here.
  const size_t second = requests(hw.unit.root()).size();
  melody(*shell, "A6E6");
  t = waitTones(hw.unit.root(), 2, second);
  ASSERT_EQ((std::vector<std::string>{"tone 888 Hz 62 ms", "tone 1118 Hz 62 ms"}), names(t));
  EXPECT_NEAR(62.0, t[1].at - t[0].at, kSlackMs);
  const std::vector<Request> all = requests(hw.unit.root());
  EXPECT_EQ("silence", all[second].what) << "parsing silences the speaker first";
  // Long enough for the interrupted melody's second step to show up if it were still queued. Since
  // the mark there must be one tone of the first melody and two of the second.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_EQ(3u, tones(hw.unit.root(), mark).size()) << "the first melody's second step never plays";
}

TEST(BeeperUnit, ExitMelodyPlaysToItsEndBeforeTheProcessEnds) {
  QN_IN_PRIVATE_NETWORK();
  HardwareOptions options;
  options.console = true;
  HardwareUnit hw(options);
  ASSERT_EQ(2u, waitTones(hw.unit.root(), 2).size());
  // Separates the start melody from the exit melody, which uses the same two tones in reverse
  // order.
  const size_t mark = requests(hw.unit.root()).size();
  hw.unit.program().signal(SIGTERM);
  // The log is read only after the process has ended, so the closing silence is in it.
  EXPECT_EQ(0, hw.hardware->wait(std::chrono::seconds(5)));
  const std::vector<Request> all = requests(hw.unit.root());
  const std::vector<Request> t = tones(hw.unit.root(), mark);
  ASSERT_EQ((std::vector<std::string>{"tone 332 Hz 250 ms", "tone 222 Hz 250 ms"}), names(t));
  EXPECT_NEAR(250.0, t[1].at - t[0].at, kSlackMs);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ("silence", all.back().what) << "the console is closed silenced";
  // The silence must come at least 245 ms after the last tone began. The 5 ms allow for timing
  // jitter, and there is no upper limit, so a slow machine does not fail here.
  EXPECT_GE(all.back().at - t[1].at, 250.0 - 5.0) << "the last step is slept before closing";
  EXPECT_NE(std::string::npos, hw.output().find("Hardware-1: Exiting."));
}

}  // namespace
