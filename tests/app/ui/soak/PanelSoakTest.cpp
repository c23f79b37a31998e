// The front panel's soak: core, storage and ui on a fresh root, thousands of random key
// presses and knob turns at the pace of ui's poll, with random core messages in between
// from a shell-type client (notices, call states, phonebooks, variable updates, WiFi scan
// lists) and the TL stream list rewritten now and then. Every few inputs the panel must
// come to rest showing exactly the frame buffer ui draws into; at the end ui still runs,
// its resident memory is flat since the warm-up, and its output holds no sanitizer
// report, also after the normal shutdown the core's end brings (where the leak checker
// speaks). The seed is printed; QN_SOAK_SEED replays a run, QN_SOAK_INPUTS sets the
// number of inputs (2000 by default).
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UiUnit.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/PanelDriver.h"
#include "support/ProcessStats.h"
#include "support/Wait.h"

namespace uitest {
namespace {

unsigned envNumber(const char* name, unsigned otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 0))
                                          : otherwise;
}

// A message body, field by field in the link's byte order.
class Body {
 public:
  Body& u16(uint16_t v) { return bytes(v, 2); }
  Body& u32(uint32_t v) { return bytes(v, 4); }
  Body& u64(uint64_t v) { return bytes(v, 8); }
  Body& text(const std::string& t) {
    s_ += t;
    s_ += '\0';
    return *this;
  }
  // Some messages are cut short on purpose: the reader must stop cleanly.
  std::string cut(size_t length) const { return s_.substr(0, length); }
  const std::string& str() const { return s_; }

 private:
  Body& bytes(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string s_;
};

// The soak's dice: which input comes next and what the other clients send.
class Dice {
 public:
  explicit Dice(uint32_t seed) : rng_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  uint32_t word() { return static_cast<uint32_t>(rng_()); }

  // A key code of the panel or a knob step, weighted as an operator's hands go: mostly the
  // main knob, its press and escape.
  int input() {
    static const std::pair<int, int> kWeights[] = {
        {12, 17}, {13, 17}, {14, 13}, {15, 11}, {16, 4}, {17, 3}, {18, 4}, {19, 2},
        {20, 3},  {21, 3},  {0, 2},   {1, 3},   {2, 2},  {3, 2},  {4, 2},  {5, 2},
        {6, 2},   {7, 2},   {8, 2},   {9, 2},   {10, 2}, {11, 2}};
    int total = 0;
    for (const auto& w : kWeights) total += w.second;
    int pick = below(total);
    for (const auto& w : kWeights) {
      if ((pick -= w.second) < 0) return w.first;
    }
    return 15;
  }

  // Names the unit meets, and now and then any bytes at all (a long line, bytes above
  // 127, a line break).
  std::string text(size_t longest = 40) {
    static const char* const kNames[] = {"studio-a",
                                         "Studio B",
                                         "public",
                                         "sip:alice@example.org",
                                         "rvcp:studio-b@public",
                                         "rvcpd:10.0.0.9:9150",
                                         "rtp:10.0.0.7:5004",
                                         "Outside broadcast van",
                                         ""};
    if (chance(0.6)) return kNames[below(static_cast<int>(std::size(kNames)))];
    std::string t(static_cast<size_t>(below(static_cast<int>(longest) + 1)), ' ');
    for (char& c : t) {
      const int kind = below(20);
      c = static_cast<char>(kind == 0 ? 128 + below(128) : kind == 1 ? '\n' : 32 + below(95));
    }
    return t;
  }

  int32_t number() {
    if (chance(0.7)) return below(7);
    if (chance(0.6)) return below(1001) - 1;
    return static_cast<int32_t>(word());
  }

 private:
  std::mt19937 rng_;
};

// What the soak sent, for its figures.
struct Counts {
  int keys = 0, turns = 0, notices = 0, calls = 0, phonebooks = 0, variables = 0, scans = 0,
      streamFiles = 0, checks = 0;
  int messages() const { return notices + calls + phonebooks + variables + scans; }
};

std::pair<uint32_t, std::string> notice(Dice& d) {
  Body b;
  // An empty text takes the notices of its type down again.
  b.text(d.chance(0.2) ? "" : d.text(120)).u32(static_cast<uint32_t>(d.below(10)));
  const uint64_t now = 13'400'000'000'000'000ULL + static_cast<uint64_t>(d.word()) * 1000;
  b.u64(d.chance(0.4) ? 0 : d.chance(0.9) ? now : (uint64_t{d.word()} << 32 | d.word()));
  return {ipd_core_notice, b.str()};
}

std::pair<uint32_t, std::string> callState(Dice& d) {
  static const uint32_t kStates[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 12, 13, 13, 14};
  Body b;
  b.u32(kStates[d.below(static_cast<int>(std::size(kStates)))])
      .u32(static_cast<uint32_t>(d.below(6)))
      .u32(static_cast<uint32_t>(d.below(21)));
  if (d.chance(0.9)) b.text(d.text());
  return {ipd_core_call, b.str()};
}

std::pair<uint32_t, std::string> phonebook(Dice& d) {
  Body b;
  const int entries = d.below(26);
  for (int i = 0; i < entries; ++i) {
    b.text(d.text(31)).text(d.chance(0.5) ? "public" : d.text(20)).text(d.text(12)).text(d.text());
    b.u32(static_cast<uint32_t>(d.below(6)));
    for (int n = 0; n < 7; ++n) b.u32(static_cast<uint32_t>(d.number()));
  }
  const std::string& whole = b.str();
  return {ipd_core_buddyList,
          d.chance(0.05) && !whole.empty()
              ? b.cut(static_cast<size_t>(d.below(static_cast<int>(whole.size()))))
              : whole};
}

std::pair<uint32_t, std::string> variables(Dice& d) {
  Body b;
  const int items = 1 + d.below(4);
  for (int i = 0; i < items; ++i) {
    const int32_t id = d.below(QNNsysvar::kCount);
    const char type = sysvarType(id);
    // Blocks keep a size of their own: the soak leaves them to the pages.
    if (type != 'u' && type != 'l' && type != 's') continue;
    b.u32(static_cast<uint32_t>(id)).u32(static_cast<uint8_t>(type));
    if (type == 's')
      b.text(d.text(60));
    else
      b.u32(static_cast<uint32_t>(d.number()));
  }
  return {ipd_core_sysvarUpdate, b.str()};
}

std::pair<uint32_t, std::string> scanList(Dice& d) {
  Body b;
  const int entries = d.below(16);
  for (int i = 0; i < entries; ++i)
    b.text(d.text(32)).u16(static_cast<uint16_t>(d.word())).u32(static_cast<uint32_t>(d.below(6)));
  return {ipd_net_wifiScan,
          d.chance(0.05) && !b.str().empty()
              ? b.cut(static_cast<size_t>(d.below(static_cast<int>(b.str().size()))))
              : b.str()};
}

// One random message from another client of the core, counted.
std::pair<uint32_t, std::string> message(Dice& d, Counts& c) {
  switch (d.below(10)) {
    case 0:
    case 1:
    case 2: ++c.notices; return notice(d);
    case 3:
    case 4: ++c.calls; return callState(d);
    case 5: ++c.phonebooks; return phonebook(d);
    case 6:
    case 7:
    case 8: ++c.variables; return variables(d);
    default: ++c.scans; return scanList(d);
  }
}

// A TL stream list as the stream announcer writes it: its two line forms, comments,
// addresses inside and outside the streams' range, now and then a malformed line.
std::string streamList(Dice& d) {
  std::string list = "# streams on the network\n";
  const int lines = d.below(20);
  for (int i = 0; i < lines; ++i) {
    const uint32_t number = static_cast<uint32_t>(d.chance(0.9) ? d.below(40) : d.below(0x20000));
    const uint32_t address = d.chance(0.9) ? 0xEFC00000u | number : d.word();
    const std::string name = d.chance(0.3) ? "To: " + d.text(20) : d.text(30);
    char line[400];
    switch (d.below(4)) {
      case 0: std::snprintf(line, sizeof line, "# %s\n", name.c_str()); break;
      case 1: std::snprintf(line, sizeof line, "%08X\t%s\n", address, name.c_str()); break;
      default:
        std::snprintf(line, sizeof line, "Sxxx %u.%u.%u.%u\t'%s'\n", address >> 24,
                      address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF, name.c_str());
    }
    list += d.chance(0.03) ? "Sxxx no separator\n" : line;
  }
  return list;
}

// Waits until the panel has stood still for more than two polls, then finds it equal to
// the frame buffer. A picture that stands still but differs is looked at again (ui may
// have drawn between the two reads) until the deadline; at the deadline both pictures
// are kept.
::testing::AssertionResult settlesOnTheFrame(UiUnit& u, const std::string& name) {
  std::vector<int> last = panelPicture();
  auto since = std::chrono::steady_clock::now();
  int mismatches = -2;
  std::vector<uint32_t> frame;
  const bool settled = u.until(
      "a still picture equal to the frame buffer",
      [&] {
        std::vector<int> now = panelPicture();
        if (now != last) {
          last = std::move(now);
          since = std::chrono::steady_clock::now();
          return false;
        }
        if (std::chrono::steady_clock::now() - since < 150ms) return false;
        mismatches = frameMismatches(&frame);
        return mismatches == 0;
      },
      15s);
  if (settled) return ::testing::AssertionSuccess();
  const std::string framePicture = qntest::PanelDriver::pictureFolder() + "/" + name + "-frame.png";
  if (frame.size() == static_cast<size_t>(platform::SimPanel::kWidth * platform::SimPanel::kHeight))
    (void)platform::SimPanel::writeFramePng(framePicture, frame.data());
  return ::testing::AssertionFailure()
         << "the panel " << (mismatches == -2 ? "never stood still" : "differs from the frame")
         << " (" << mismatches << " pixels); " << u.panel->report()
         << "; the frame buffer: " << framePicture;
}

// Sanitizer reports in ui's output.
bool reported(const std::string& output) {
  return output.find("Sanitizer") != std::string::npos ||
         output.find("runtime error:") != std::string::npos;
}

TEST(PanelSoak, ThousandsOfKeysAndMessagesLeaveUiRunningFlatAndTrueToItsFrame) {
  if (!qntest::insidePrivateNetwork()) {
    ASSERT_EQ(0, qntest::rerunInPrivateNetwork(std::chrono::seconds(560)));
    return;
  }
  const uint32_t seed = envNumber("QN_SOAK_SEED", std::random_device{}());
  const int inputs = static_cast<int>(envNumber("QN_SOAK_INPUTS", 2000));
  std::printf("panel soak: seed %u (QN_SOAK_SEED=%u replays it), %d inputs\n", seed, seed, inputs);
  std::fflush(stdout);
  SCOPED_TRACE("seed " + std::to_string(seed));
  UiUnit u;
  ASSERT_TRUE(u.firstPoll()) << u.output();
  // Keys and knob steps held for one poll each.
  qntest::PanelDriver hands(u.unit.root().path(), "soak", 60ms);
  const pid_t ui = u.ui->pid();
  Dice dice(seed);
  Counts counts;
  const int warmUp = inputs / 10;
  long warmKiB = 0;
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < inputs; ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    const int code = dice.input();
    ASSERT_TRUE(hands.use(code)) << code;
    ++(code == 12 || code == 13 || code == 20 || code == 21 ? counts.turns : counts.keys);
    while (dice.chance(0.25)) {
      const auto [id, body] = message(dice, counts);
      ASSERT_TRUE(u.toUi(id, body)) << id;
    }
    if (dice.chance(0.03)) {
      u.unit.root().writeFile("/tmp/tlstreams", streamList(dice));
      ++counts.streamFiles;
    }
    (void)u.shell->waitFor(0xFFFFFFFF, 1);  // answers the hub's keep-alives
    if (i % 10 == 9) {
      ++counts.checks;
      ASSERT_TRUE(u.ui->running()) << u.output().substr(0, 20000);
      ASSERT_TRUE(settlesOnTheFrame(u, "soak-" + std::to_string(seed) + "-" + std::to_string(i)));
    }
    // A sample of where the hands got to.
    if (i % 200 == 199) {
      hands.keepScreen("after-" + std::to_string(i + 1) + "-inputs");
      std::printf("panel soak: ui resident %ld KiB after %d inputs\n", qntest::residentKiB(ui),
                  i + 1);
      std::fflush(stdout);
    }
    if (i + 1 == warmUp) warmKiB = qntest::residentKiB(ui);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const long endKiB = qntest::residentKiB(ui);
  std::printf(
      "panel soak: %d keys and %d knob steps, %d messages (%d notices, %d call states, %d "
      "phonebooks, %d variable updates, %d scan lists), %d stream lists, %d picture checks in "
      "%.1f s; ui resident %ld KiB after the warm-up, %ld KiB at the end\n",
      counts.keys, counts.turns, counts.messages(), counts.notices, counts.calls, counts.phonebooks,
      counts.variables, counts.scans, counts.streamFiles, counts.checks, seconds, warmKiB, endKiB);
  EXPECT_TRUE(u.ui->running());
  EXPECT_FALSE(reported(u.output())) << u.output().substr(0, 20000);
  ASSERT_GT(warmKiB, 0);
  // ui holds every window from the start; what a soak may add is the phonebook and notice
  // texts of the moment, and the allocator's spare pages: well under a megabyte (a
  // normal build grows by a few KiB in 2000 inputs). A sanitizer build's allocator keeps
  // freed blocks and their records, and grows its shadow with every address it hands
  // out, about 1.5 KiB an input: there the bound is 4 KiB an input, and the leak check
  // at ui's exit below stands for the rest.
  const long bound = qntest::sanitizerBuild() ? 4L * (inputs - warmUp) : 1024;
  EXPECT_LE(endKiB - warmKiB, bound) << "from " << warmKiB << " KiB to " << endKiB << " KiB";

  // The core's end closes ui's link: ui shuts down normally, and the leak checker of a
  // sanitizer build has its say.
  ASSERT_TRUE(u.unit.program().signal(SIGTERM));
  EXPECT_EQ(0, u.ui->wait(20s)) << u.output().substr(0, 20000);
  EXPECT_FALSE(reported(u.output())) << u.output().substr(0, 20000);
}

}  // namespace
}  // namespace uitest
