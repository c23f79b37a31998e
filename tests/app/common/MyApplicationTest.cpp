/*
 * Checks how command line arguments become the fields of MyApplication. Each test passes its
 * arguments through parse, which returns the result code together with the text printed, and then
 * reads the fields of the object it supplied.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/MyApplication.h"

namespace {

struct Parsed {
  int result;
  std::string output;
};

Parsed parse(MyApplication& app, std::vector<const char*> args) {
  // parseArgs expects the program name first, as main receives it, so the tests can list options
  // only.
  args.insert(args.begin(), "prog");
  testing::internal::CaptureStdout();
  const int result = app.parseArgs(static_cast<int>(args.size()), args.data());
  return Parsed{result, testing::internal::GetCapturedStdout()};
}

TEST(MyApplication, NoArgumentsKeepsTheDefaults) {
  MyApplication app;
  EXPECT_EQ(0, parse(app, {}).result);
  EXPECT_STREQ("127.0.0.1", app.coreHost.text());
  EXPECT_EQ(1, app.logMode);
  EXPECT_EQ(0, app.coreLogLevel);
  EXPECT_EQ(65535, app.logUdpAddr.port);
  EXPECT_EQ(0u, app.logUdpAddr.address);
}

TEST(MyApplication, OptionsSetTheirFields) {
  MyApplication app;
  ASSERT_EQ(0, parse(app, {"-CORE", "10.1.2.3", "-LOG", "Both", "-corelog", "2", "-framebuf",
                           "0x1000", "-noflip", "-FPGA", "-NONETSETUP", "-logudp", "127.0.0.9"})
                   .result);
  // Option names and the logging mode are matched without regard to case: "Both" gives mode 3.
  EXPECT_STREQ("10.1.2.3", app.coreHost.text());
  EXPECT_EQ(3, app.logMode);
  EXPECT_EQ(2, app.coreLogLevel);
  EXPECT_EQ(4096u, app.frameBufAddr);
  EXPECT_EQ(1, app.noFlip);
  EXPECT_EQ(1, app.fpga);
  EXPECT_EQ(1, app.noNetSetup);
  // An address without a port gets 7997, not the 65535 of the untouched default. The address is
  // held with its first byte highest.
  EXPECT_EQ(7997, app.logUdpAddr.port);
  EXPECT_EQ(0x7F000009u, app.logUdpAddr.address);
}

TEST(MyApplication, NumbersAndDeviceTexts) {
  MyApplication octal;
  ASSERT_EQ(0, parse(octal, {"-framebuf", "010", "-corelog", "x"}).result);
  // The prefix selects the base, so 010 is octal 8 and 0x1000 above is 4096. Text that is no
  // number gives 0 without an error.
  EXPECT_EQ(8u, octal.frameBufAddr);
  EXPECT_EQ(0, octal.coreLogLevel);

  MyApplication quoted;
  ASSERT_EQ(0, parse(quoted, {"-cmd", "\"\"plughw:1,0\""}).result);
  // The quotes around the value are removed, even when doubled. -cmd and -alsa set the same field,
  // and the later one wins.
  EXPECT_STREQ("plughw:1,0", quoted.alsaDevice.text());
  MyApplication later;
  ASSERT_EQ(0, parse(later, {"-cmd", "\"a\"", "-alsa", "hw:2"}).result);
  EXPECT_STREQ("hw:2", later.alsaDevice.text());
}

TEST(MyApplication, ValuesMissingAtTheEnd) {
  MyApplication core;
  EXPECT_EQ(0, parse(core, {"-core"}).result);
  // A missing value is no error, but it replaces the default host with an empty text.
  EXPECT_STREQ("", core.coreHost.text());
  MyApplication numbers;
  EXPECT_EQ(0, parse(numbers, {"-corelog"}).result);
  EXPECT_EQ(0, numbers.coreLogLevel);
  EXPECT_EQ(0, parse(numbers, {"-framebuf"}).result);
  EXPECT_EQ(0u, numbers.frameBufAddr);
}

TEST(MyApplication, FailuresAndHelp) {
  struct Case {
    std::vector<const char*> args;
    int result;
    std::string output;
  };
  const Case cases[] = {
      {{"-log", "udp"}, -2, "Unknown logging mode 'udp'\n"},
      {{"-x"}, -3, "Unknown parameter '-x'\n"},
      {{"-core", "host", "bare"}, -3, "Unknown parameter 'bare'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    MyApplication app;
    const Parsed parsed = parse(app, c.args);
    EXPECT_EQ(c.result, parsed.result);
    EXPECT_EQ(c.output, parsed.output);
  }
  MyApplication host;
  parse(host, {"-core", "host", "bare"});
  // Options before the failing argument have already taken effect.
  EXPECT_STREQ("host", host.coreHost.text());

  MyApplication help;
  const Parsed shown = parse(help, {"-?"});
  EXPECT_EQ(-1, shown.result);
  // rfind from position 0 matches only at the start, so the help must begin with this text.
  EXPECT_EQ(0u, shown.output.rfind("Parameters:\n  -core <host>\n", 0));
  EXPECT_NE(std::string::npos,
            shown.output.find("     display. Use this to see graphics on a regular monitor.\n"));
}

}  // namespace
