// The frame as the processes on the older string class see it: the option texts, the
// version and the last log line as QNTstr, and UTC stamps in a program started in a
// time zone far from UTC.
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "support/UnitRoot.h"

namespace {

int parseQuietly(MyApplication& app, std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  testing::internal::CaptureStdout();
  const int result = app.parseArgs(static_cast<int>(args.size()), args.data());
  testing::internal::GetCapturedStdout();
  return result;
}

TEST(OlderFrame, OptionTextsAsOlderStrings) {
  MyApplication defaults;
  ASSERT_EQ(0, parseQuietly(defaults, {}));
  EXPECT_STREQ("127.0.0.1", defaults.coreHostStr().cstr());
  EXPECT_TRUE(defaults.alsaDeviceStr().isNull());
  const struct {
    std::vector<const char*> args;
    const char* alsa;
  } cases[] = {{{"-alsa", "x", "-cmd", "y"}, "y"},
               {{"-cmd", "y", "-alsa", "x"}, "x"},
               {{"-cmd", "\"hw:1\"", "-core", "10.0.0.7"}, "hw:1"}};
  for (const auto& c : cases) {
    MyApplication app;
    ASSERT_EQ(0, parseQuietly(app, c.args));
    EXPECT_STREQ(c.alsa, app.alsaDeviceStr().cstr());
  }
  MyApplication core;
  ASSERT_EQ(0, parseQuietly(core, {"-core", "10.0.0.7"}));
  EXPECT_STREQ("10.0.0.7", core.coreHostStr().cstr());
}

TEST(OlderFrame, VersionAndLastLineAsOlderStrings) {
  qntest::UnitRoot root;
  root.writeFile(IPClogger::kVersionFile, "Orvane\nbuild\n4.2.1\n");
  IPClogger log("Shell");
  EXPECT_STREQ("4.2.1", log.versionStr().cstr());
  testing::internal::CaptureStdout();
  log << QNmLock << "hello " << QNTstr("older") << QNmEnd;
  testing::internal::GetCapturedStdout();
  const QNTstr line = log.lastLine();
  EXPECT_EQ(0, line.compareEnd(QNTstr(" Shell-1: hello older\n"))) << line.cstr();
  EXPECT_EQ(23, line.find(QNTstr(" Shell-1: ")));
}

// The stamp's hour of the first log line of the program run under TZ.
int stampHour(const std::string& output) {
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\d (\d\d):\d\d:\d\d\.\d{3} Shell-1: )");
  std::smatch m;
  if (!std::regex_search(output, m, stamp)) return -1;
  return std::stoi(m[1]);
}

TEST(OlderFrame, ProgramStampsItsLinesInUtc) {
  qntest::UnitRoot root;
  const std::string program = std::string(QN_BINARY_DIR) + "/tests/older_frame_program";
  for (const char* zone : {"XST-14", "XST+11", "UTC0"}) {
    SCOPED_TRACE(zone);
    std::vector<int> utcHours;
    int hour = -1;
    std::string output;
    // An hour may turn while the program runs: accept the UTC hour before or after it.
    const auto utcHour = [] {
      const std::time_t now = std::time(nullptr);
      std::tm parts{};
      gmtime_r(&now, &parts);
      return parts.tm_hour;
    };
    utcHours.push_back(utcHour());
    int status = -1;
    output = qntest::commandOutput(
        {"env", "TZ=" + std::string(zone), program, "-core", "10.1.2.3", "-alsa", "hw:0"}, &status,
        {}, true);
    utcHours.push_back(utcHour());
    ASSERT_EQ(0, status) << output;
    hour = stampHour(output);
    EXPECT_TRUE(hour == utcHours[0] || hour == utcHours[1]) << output;
    EXPECT_NE(
        std::string::npos,
        output.find("Shell-1: core 10.1.2.3 alsa [hw:0] version not-found third 0.33333333\n"))
        << output;
  }
}

}  // namespace
