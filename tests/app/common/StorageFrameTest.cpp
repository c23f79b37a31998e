// The process frame as the configuration store starts it: options, banner of the
// "Storage" channel and log lines stamped in the unit's local time.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "support/DatagramCollector.h"
#include "support/UnitRoot.h"

namespace {

using Collector = qntest::DatagramCollector;

// Sets TZ for one test and puts the previous one back.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    const char* previous = std::getenv("TZ");
    had_ = previous != nullptr;
    if (had_) saved_ = previous;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};

int parse(MyApplication& app, std::vector<const char*> args, std::string& output) {
  args.insert(args.begin(), "storage");
  testing::internal::CaptureStdout();
  const int result = app.parseArgs(static_cast<int>(args.size()), args.data());
  output = testing::internal::GetCapturedStdout();
  return result;
}

TEST(StorageFrame, HelpAndRefusedOptions) {
  struct Case {
    std::vector<const char*> args;
    int result;
    std::string outputStart;
  };
  const Case cases[] = {
      {{"-help"}, -1, "Parameters:\n  -core <host>\n"},
      {{"-HELP"}, -1, "Parameters:\n  -core <host>\n"},
      {{"-?"}, -1, "Parameters:\n  -core <host>\n"},
      {{"-log", "udp"}, -2, "Unknown logging mode 'udp'\n"},
      {{"-Log", "none", "-bogus"}, -3, "Unknown parameter '-bogus'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputStart);
    MyApplication app;
    std::string output;
    EXPECT_EQ(parse(app, c.args, output), c.result);
    EXPECT_EQ(output.rfind(c.outputStart, 0), 0u) << output;
  }
  MyApplication app;
  std::string output;
  ASSERT_EQ(parse(app, {"-log", "none", "-logudp", "127.0.0.9"}, output), 0);
  EXPECT_EQ(app.logMode, 0);
  EXPECT_EQ(app.logUdpAddr.port, 7997);
}

// Log mode none: the line still reaches the collector, nothing goes to standard
// output; the banner names the channel and the installed version; the stamp is the
// local time of a zone far from UTC, daylight-saving hour included.
TEST(StorageFrame, StorageChannelLogsInLocalTime) {
  qntest::UnitRoot root;
  root.writeFile("/flash/dovuvez/version.txt", "Orvane\nstorage\n4.11.2\n");
  IPClogger::setStampClock(IPClogger::StampClock::local);
  struct Case {
    const char* tz;
    long aheadOfUtc;
  };
  const Case cases[] = {
      {"XST-13", 13 * 3600},
      {"YST+11YDT,J1/0,J365/25", -10 * 3600},  // daylight saving the whole year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    TimeZone zone(c.tz);
    Collector collector;
    MyApplication app;
    std::string output;
    ASSERT_EQ(parse(app, {"-log", "none"}, output), 0);
    app.logUdpAddr = collector.address();
    IPClogger log("Storage");
    testing::internal::CaptureStdout();
    const time_t before = time(nullptr);
    log.start(app, nullptr);
    log << QNmLock << "ready" << QNmEnd;
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::string banner;
    std::string line;
    ASSERT_TRUE(collector.receive(banner));
    ASSERT_TRUE(collector.receive(line));
    ASSERT_GT(banner.size(), 23u);
    EXPECT_EQ(banner.substr(23), std::string(" Storage-1: ***** Orvane Storage 4.11.2 - ") +
                                     IPClogger::buildDate() + " *****\n" + '\0');
    ASSERT_GT(line.size(), 23u);
    EXPECT_EQ(line.substr(23), std::string(" Storage-1: ready\n") + '\0');
    tm parts{};
    ASSERT_NE(strptime(line.substr(0, 19).c_str(), "%Y-%m-%d %H:%M:%S", &parts), nullptr) << line;
    EXPECT_NEAR(static_cast<double>(timegm(&parts)), static_cast<double>(before + c.aheadOfUtc),
                2.0)
        << line;
  }
}

}  // namespace
