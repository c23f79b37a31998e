// The USB test on a loop cable of pseudo-terminals (socat, or the faulty forwarder)
// linked under the unit root as two adapters, in real time: the search, the set-up of
// both ends, the exchanges and what a pulled or faulty cable does to them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "proofrun/hwtest/R7STusb.h"
#include "support/SerialLoop.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using qntest::SerialLoop;

// 100 exchanges of up to 100 characters, one character a port a millisecond; a loaded
// machine under the suite's tracer takes many times that.
constexpr auto kHundredPasses = 240s;

double cpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The words of stty's listing.
std::set<std::string> flagsOf(const std::string& listing) {
  std::set<std::string> words;
  std::istringstream in(listing);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

class UsbTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)QNFptinit("test"); }
  void TearDown() override { stop(); }

  void start() {
    ::testing::internal::CaptureStdout();
    capturing_ = true;
    ASSERT_EQ(usb_.start(true), 0);
  }
  void stop() {
    (void)usb_.start(false);
    usb_.join();
    if (capturing_) printed_ = ::testing::internal::GetCapturedStdout();
    capturing_ = false;
  }
  ::testing::AssertionResult shows(const std::string& text,
                                   std::chrono::milliseconds deadline = 20s) {
    return qntest::waitUntil(
        "the status \"" + text + "\"", [&] { return std::string(usb_.status().text()) == text; },
        deadline);
  }

  qntest::UnitRoot root_;
  R7STusb usb_;
  bool capturing_ = false;
  std::string printed_;
};

TEST_F(UsbTest, APairOnThreeAndSevenPassesAfterAHundredExchanges) {
  SerialLoop cable(3, 7);
  ASSERT_TRUE(cable.ready());
  EXPECT_STREQ(usb_.status().text(), "Not running");
  const auto started = std::chrono::steady_clock::now();
  const double cpuBefore = cpuSeconds();
  start();
  ASSERT_TRUE(qntest::waitUntil(
      "some passes", [&] { return usb_.passes() >= 2; }, 60s));
  const std::string progress = usb_.status().text();
  EXPECT_EQ(progress.rfind("In progress: ", 0), 0u) << progress;
  // Both ends raw at 19200 bit/s, as stty reads them.
  for (int n : {3, 7}) {
    SCOPED_TRACE(n);
    const std::string settings = qntest::commandOutput({"stty", "-a", "-F", SerialLoop::link(n)});
    EXPECT_NE(settings.find("speed 19200 baud;"), std::string::npos) << settings;
    const std::set<std::string> words = flagsOf(settings);
    for (const char* flag : {"-icanon", "-echo", "-isig", "-opost", "-icrnl", "cs8", "-parenb"})
      EXPECT_EQ(words.count(flag), 1u) << flag << "\n" << settings;
  }
  ASSERT_TRUE(shows("OK", kHundredPasses));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu = cpuSeconds() - cpuBefore;
  std::fprintf(stderr, "100 passes: %.2f s, %.1f ms an exchange, CPU %.2f s (%.0f %%)\n", seconds,
               seconds * 10, cpu, 100 * cpu / seconds);
  EXPECT_EQ(usb_.passes(), 100);
  stop();
  EXPECT_NE(printed_.find("USB-0: Opened /dev/ttyUSB3\n"), std::string::npos) << printed_;
  EXPECT_NE(printed_.find("USB-1: Opened /dev/ttyUSB7\n"), std::string::npos) << printed_;
  EXPECT_EQ(printed_.find("Opened /dev/ttyUSB3\nUSB-1: Opened /dev/ttyUSB3"), std::string::npos);
  // A passed test stays passed.
  EXPECT_STREQ(usb_.status().text(), "OK");
}

TEST_F(UsbTest, OneAdapterIsMissingUntilTheSecondComes) {
  // The second end comes 3 s after the first.
  SerialLoop cable(1, 2, SerialLoop::Fault::late, 3000);
  ASSERT_TRUE(cable.ready());
  start();
  ASSERT_TRUE(shows("Missing USBs: 1"));
  ASSERT_TRUE(qntest::waitUntil(
      "the second link", [] { return std::filesystem::exists(SerialLoop::link(2)); }, 10s));
  const auto linked = std::chrono::steady_clock::now();
  // The next search, at most 2 s later, finds it.
  ASSERT_TRUE(qntest::waitUntil(
      "both open", [&] { return usb_.openPorts() == 2; }, 20s));
  EXPECT_LT(std::chrono::steady_clock::now() - linked, 2s + 10s) << "the search every 2 s";
  EXPECT_TRUE(qntest::waitUntil(
      "a pass", [&] { return usb_.passes() >= 1; }, 30s));
}

TEST_F(UsbTest, NoAdapterAtAllSearchesEveryTwoSeconds) {
  start();
  ASSERT_TRUE(shows("Missing USBs: 2"));
  // A device that is not a pseudo-terminal is never opened.
  std::filesystem::create_symlink("/dev/null", root_.real("/dev/ttyUSB0"));
  root_.writeFile("/dev/ttyUSB1", "a plain file");
  EXPECT_TRUE(qntest::staysFalse(
      "an adapter", [&] { return usb_.openPorts() != 0; }, 4500ms));
  stop();
  EXPECT_EQ(printed_.find("Opened"), std::string::npos) << printed_;
  EXPECT_STREQ(usb_.status().text(), "Not running");
}

TEST_F(UsbTest, APulledCableRestartsTheCountAfterTheAdaptersReopen) {
  auto cable = std::make_unique<SerialLoop>(4, 5);
  ASSERT_TRUE(cable->ready());
  start();
  ASSERT_TRUE(qntest::waitUntil(
      "five passes", [&] { return usb_.passes() >= 5; }, 60s));
  cable.reset();  // socat ends: both ends hang up
  ASSERT_TRUE(shows("Missing USBs: 2"));
  EXPECT_EQ(usb_.passes(), 0);
  cable = std::make_unique<SerialLoop>(4, 5);
  ASSERT_TRUE(cable->ready());
  ASSERT_TRUE(qntest::waitUntil(
      "both open again", [&] { return usb_.openPorts() == 2; }, 20s));
  EXPECT_LT(usb_.passes(), 5);
  EXPECT_TRUE(qntest::waitUntil(
      "a pass again", [&] { return usb_.passes() >= 1; }, 60s));
  stop();
  // Opened twice each: at the start and after the cable came back.
  size_t opened = 0;
  for (size_t at = printed_.find("Opened /dev/ttyUSB"); at != std::string::npos;
       at = printed_.find("Opened /dev/ttyUSB", at + 1))
    ++opened;
  EXPECT_EQ(opened, 4u) << printed_;
}

TEST_F(UsbTest, AFaultyCableNeverPasses) {
  struct Case {
    const char* what;
    SerialLoop::Fault fault;
    const char* status;
  };
  const Case cases[] = {
      {"an extra character", SerialLoop::Fault::extra, "In progress: 0"},
      {"a lost character", SerialLoop::Fault::drop, "In progress: 0"},
      {"a hang-up", SerialLoop::Fault::hangup, "Missing USBs: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R7STusb usb;
    SerialLoop cable(6, 8, c.fault, 20);
    ASSERT_TRUE(cable.ready());
    ASSERT_EQ(usb.start(true), 0);
    EXPECT_TRUE(qntest::waitUntil(
        "the status", [&] { return std::string(usb.status().text()) == c.status; }, 20s));
    EXPECT_TRUE(qntest::staysFalse(
        "a pass", [&] { return usb.passes() != 0; }, 3s));
    EXPECT_STREQ(usb.status().text(), c.status);
    (void)usb.start(false);
    usb.join();
    EXPECT_STREQ(usb.status().text(), "Not running");
  }
}

}  // namespace
