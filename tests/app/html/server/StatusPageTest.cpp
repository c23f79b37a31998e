// The status page and its fragment in-process: the page around the fragment, the
// fragment alone, the classes of the connection, hot and clock states, the system
// information from fixture files, the meter levels, the clock sources and escaped
// outside texts.
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "WebAppFixture.h"
#include "html/client/MyHtmlClient.h"
#include "support/Wait.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTemperature = "/sys/class/thermal/thermal_zone0/temp";
constexpr const char* kClockDevice = "/dev/quellin_hda_memrd0";

// Builds the twelve bytes read from the clock device. Counter and identity stay in the machine's
// byte order, while the master goes through htonl(), so 0x0A000001 is stored as the bytes 10, 0,
// 0, 1.
std::string clockWords(uint32_t counter, uint32_t master, uint32_t identity) {
  const uint32_t words[3] = {counter, htonl(master), identity};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

class StatusPageTest : public WebAppTest {
 protected:
  // The base class must run first, because it prepares the unit root. The uptime is chosen so that
  // each field differs: 93784 s is 86400 + 2 * 3600 + 3 * 60 + 4, shown as 1-02:03:04.
  void SetUp() override {
    WebAppTest::SetUp();
    root_.writeFile(kTemperature, "86000\n");
    root_.writeFile("/var/uptime", "93784.52 1000.00\n");
    root_.writeFile(kClockDevice, clockWords(1, 0x0A000001, 7));
    server().setClient(&client_);
    server().statusState().setUptimeFile("/var/uptime");
    client_.setVars(&webVars());
  }
  // webVars() is one manager for the whole process, so a peer, status or connect time set by one
  // case would otherwise show in the next. The base class goes last and restores the working
  // directory.
  void TearDown() override {
    webVars().callPeer = QNTastr();
    webVars().callStatus = QNTastr("Not connected");
    webVars().connectTick = 0;
    WebAppTest::TearDown();
  }
  // No credentials are passed, so the status fragment has to be answered without the password.
  // Each call is a fresh request.
  std::string fragment() { return ask("GET", "/status?sUPDATE=1").body; }
  // The value cell of a row, with the cell's attributes.
  static std::string cellOf(const std::string& page, const std::string& label) {
    // The search includes the end of the label's cell, so the same words elsewhere in the page do
    // not match. The first td after it is the value; further cells of the row are not returned.
    const size_t at = page.find(">" + label + "</td>");
    // A missing row gives a readable marker instead of an empty string. It shows up in the failure
    // text and lets a case check that a row is absent.
    if (at == std::string::npos) return "<no row " + label + ">";
    const size_t start = page.find("<td", at);
    // The 5 is the length of the closing tag, which is part of the result, so the comparisons
    // cover the whole cell.
    return page.substr(start, page.find("</td>", start) + 5 - start);
  }

  MyHtmlClient client_{log_};
};

TEST_F(StatusPageTest, TheFragmentAloneOrThePageAroundIt) {
  const std::string alone = fragment();
  EXPECT_EQ(0u, alone.find("<table cellpadding='4px'><tbody>")) << alone;
  EXPECT_EQ(std::string::npos, alone.find("<!DOCTYPE"));
  EXPECT_EQ(std::string::npos, alone.find("<head>"));
  // With the value 2 the same target gives the whole page, so the presence of sUPDATE alone does
  // not select the fragment.
  const std::string page = ask("GET", "/status?sUPDATE=2").body;
  EXPECT_EQ(0u, page.find("<!DOCTYPE"));
  for (const char* part : {"<span class='wrapper' id='updateStatus'><table cellpadding='4px'>",
                           "<script type='text/javascript' src='/js/ajax.js'></script>",
                           "<script type='text/javascript' src='/js/meters.js'></script>",
                           "R7ajax_init('updateStatus', null, '/status?sUPDATE=1', 3000);",
                           "meters_init('meterDiv');", "id='meterDiv'", ">Audio Meters<"}) {
    EXPECT_NE(std::string::npos, page.find(part)) << part;
  }
  EXPECT_NE(std::string::npos, ask("GET", "/").body.find("id='updateStatus'"));
}

TEST_F(StatusPageTest, ConnectionStatusClasses) {
  EXPECT_EQ("<td colspan='2' style='text-align: right;'>Not connected</td>",
            cellOf(fragment(), "Connection Status:"));
  // A peer without a connect time stands for a call that has ended. That alone turns the unchanged
  // status text red, whereas the empty peer above left it without a class.
  webVars().callPeer = QNTastr("<b>Eve</b> & co");
  const std::string ended = fragment();
  EXPECT_EQ("<td colspan='2' style='text-align: right;' class='bold red'>Not connected</td>",
            cellOf(ended, "Connection Status:"));
  EXPECT_EQ("<td colspan='2' style='text-align: right;'>&lt;b&gt;Eve&lt;/b&gt; &amp; co</td>",
            cellOf(ended, "Connection Peer:"));
  webVars().connectTick = 1;  // long ago on the monotonic clock
  webVars().callStatus = QNTastr("Connected");
  const std::string up = fragment();
  EXPECT_EQ("<td colspan='2' style='text-align: right;' class='bold green'>Connected</td>",
            cellOf(up, "Connection Status:"));
  EXPECT_NE(std::string::npos, cellOf(up, "Connected for:").find(":")) << up;
}

TEST_F(StatusPageTest, SystemInformationFromItsFiles) {
  const std::string hot = fragment();
  // 86000 is in thousandths of a degree. 86 * 9 / 5 + 32 is 186.8, and the fraction is cut off,
  // not rounded.
  EXPECT_EQ("<td style='text-align: right;' class='bold red'>86&deg;C / 186&deg;F</td>",
            cellOf(hot, "CPU Temperature:"));
  EXPECT_EQ("<td style='text-align: right;'>1-02:03:04</td>", cellOf(hot, "Uptime:"));
  EXPECT_NE(std::string::npos, cellOf(hot, "Current time:").find(" UTC</td>"));
  EXPECT_EQ("<td style='text-align: right;'>Not installed</td>", cellOf(hot, "RS232 Adapter:"));
  EXPECT_EQ("<td style='text-align: right;'>(none)</td>", cellOf(hot, "TAVIX Server:"));
  // The simulated board's CPLD is of the kind with the AES/EBU input.
  ASSERT_TRUE(server().hasAesEbu());
  EXPECT_EQ("<td style='text-align: right;'>None</td>", cellOf(hot, "AES/EBU Input:"));
  client_.aesInfo.lock = 1;
  client_.aesInfo.sampleRate = 48000;
  // The rate the signal states and the measured rate differ here, so the cell has to show both.
  // Once they agree, a single figure is expected.
  client_.aesInfo.rateIndex = 44100;
  // Lock and loss alternate from the unlocked start, so seven changes are four locks and three
  // losses, hence the 3 expected below.
  client_.aesInfo.lockChanges = 7;
  const std::string locked = fragment();
  EXPECT_EQ("<td style='text-align: right;'>44100 Hz (measured 48000 Hz)</td>",
            cellOf(locked, "AES/EBU Input:"));
  EXPECT_EQ("<td style='text-align: right;'>3</td>", cellOf(locked, "AES/EBU Lock losses:"));
  client_.aesInfo.rateIndex = 48000;
  EXPECT_EQ("<td style='text-align: right;'>48000 Hz</td>", cellOf(fragment(), "AES/EBU Input:"));
  // The machine's figures are read once per refresh period of the page: a change shows
  // from the next period on.
  const auto changed = std::chrono::steady_clock::now();
  root_.writeFile(kTemperature, "85999\n");
  root_.writeFile("/var/uptime", "10.00 5.00\n");
  const std::string samePeriod = fragment();
  // The old figures are required only if the answer came within 2 s of the change. On a slow
  // machine the period may already have ended, and new figures would then be correct.
  if (std::chrono::steady_clock::now() - changed < 2s) {
    EXPECT_EQ(cellOf(hot, "CPU Temperature:"), cellOf(samePeriod, "CPU Temperature:"));
    EXPECT_EQ(cellOf(hot, "Uptime:"), cellOf(samePeriod, "Uptime:"));
  }
  std::string nextPeriod;
  EXPECT_TRUE(waitUntil(
      "the next period's figures",
      [&] {
        // The answer that ends the wait is kept, so the temperature and the uptime checked below
        // come from the same response.
        nextPeriod = fragment();
        return cellOf(nextPeriod, "Uptime:") != cellOf(hot, "Uptime:");
      },
      10s));
  // One thousandth less drops the red class and shows 85, yet Fahrenheit stays at 186: 85.999 * 9
  // / 5 + 32 is 186.798. Converting the already truncated 85 would give 185.
  EXPECT_EQ("<td style='text-align: right;'>85&deg;C / 186&deg;F</td>",
            cellOf(nextPeriod, "CPU Temperature:"));
  EXPECT_EQ("<td style='text-align: right;'>0-00:00:10</td>", cellOf(nextPeriod, "Uptime:"));
  // Files that cannot be read.
  std::remove(root_.real(kTemperature).c_str());
  // No new period is awaited after this call, so the case relies on it making both figures be read
  // again, the temperature included.
  server().statusState().setUptimeFile("/var/none");
  const std::string none = fragment();
  EXPECT_EQ("<td style='text-align: right;'>unavailable</td>", cellOf(none, "CPU Temperature:"));
  EXPECT_EQ("<td style='text-align: right;'>unavailable</td>", cellOf(none, "Uptime:"));
  // Registration and serial device from outside, escaped.
  client_.regServerIp = 0xC0A80101;
  client_.regServerName = QNTastr("dir<script>");
  client_.rs232Text = QNTastr("tty\"<i>\" installed");
  const std::string registered = fragment();
  EXPECT_EQ("<td style='text-align: right;'>192.168.1.1 (dir&lt;script&gt;)</td>",
            cellOf(registered, "TAVIX Server:"));
  // The whole fragment is searched, so the serial device's text must not appear unescaped in any
  // row.
  EXPECT_EQ(std::string::npos, registered.find("<i>"));
}

TEST_F(StatusPageTest, LevelsInputAndInterfaces) {
  EXPECT_EQ("<td style='text-align: right;'>unavailable</td>",
            cellOf(fragment(), "Audio Output Level:"));
  // The values are tenths of a decibel, the output pair first and then the input pair. Division
  // truncates towards zero: -123 becomes -12 and -45 becomes -4, where rounding down would give
  // -13 and -5.
  const int32_t meters[4] = {-123, -45, 0, -1000};
  server().setMeterBlock(meters);
  ASSERT_EQ(1, webVars().assign("INSRC", "0"));
  client_.inputState = 0;
  std::string page = fragment();
  EXPECT_EQ("<td style='text-align: right;'>-12 : -4 dB</td>", cellOf(page, "Audio Output Level:"));
  EXPECT_EQ("<td style='text-align: right;'>0 : -100 dB</td>", cellOf(page, "Audio Input Level:"));
  EXPECT_EQ("<td style='text-align: right;'>Analog XLR</td>", cellOf(page, "Current Audio Input:"));
  // An input state without a name must still be shown, with its number and in red.
  client_.inputState = 7;
  page = fragment();
  EXPECT_NE(std::string::npos, cellOf(page, "Current Audio Input:").find("Unknown (7)"));
  EXPECT_NE(std::string::npos, cellOf(page, "Current Audio Input:").find("#FF0000"));
  // The array is local to this case while the server lives on in the fixture, so the block is
  // withdrawn before the body ends.
  server().setMeterBlock(nullptr);
  client_.ifcStatus[0].address = 0xC0A80005;
  client_.ifcStatus[0].netmask = 0xFFFFFF00;
  // The hardware address is held with its first byte lowest, so the low byte 00 is printed first
  // and the high byte 5E last. The IP and netmask above have their first byte highest.
  client_.ifcStatus[0].mac = 0x5E4D3C2B1A00;
  client_.ifcStatus[0].dhcp = 1;
  page = fragment();
  // The second value cell belongs to the other interface, which was left at zero. The search spans
  // both cells because cellOf() would return just the first.
  EXPECT_NE(std::string::npos, page.find("IP Address:</td><td style='text-align: right;'>"
                                         "192.168.0.5</td><td style='text-align: right;'>0.0.0.0"));
  EXPECT_NE(std::string::npos, page.find(">00.1A.2B.3C.4D.5E<")) << page;
  EXPECT_NE(std::string::npos, page.find("DHCP enabled:</td><td style='text-align: right;'>yes"));
  client_.ifcStatus[0] = IfcStatus{};
  client_.inputState = 0;
}

TEST_F(StatusPageTest, ClockStateAndItsSourcesOfTheLastHour) {
  // One master, counting.
  uint32_t counter = 2;
  EXPECT_TRUE(waitUntil(
      "a good clock",
      [&] {
        // SetUp() wrote counter 1, so the first write here is 3. The counter must move between
        // polls, because a standing one is taken for no clock at all.
        root_.writeFile(kClockDevice, clockWords(++counter, 0x0A000001, 7));
        return cellOf(fragment(), "Tessline Clock:") == "<td style='text-align: right;'>OK</td>";
      },
      3s));
  std::string page = fragment();
  EXPECT_NE(std::string::npos, cellOf(page, "Clock sources:").find("10.0.0.1 (0:00 ago)<BR>\r\n"));
  // Another master with a new identity.
  EXPECT_TRUE(waitUntil(
      "multiple clocks",
      [&] {
        ++counter;
        // The identity changes with each poll along with the counter, so the device keeps
        // reporting something new until the state turns to Multiple.
        root_.writeFile(kClockDevice, clockWords(counter, 0x0A000002, 8 + counter));
        return cellOf(fragment(), "Tessline Clock:") ==
               "<td style='text-align: right;' class='bold orange'>Multiple</td>";
      },
      3s));
  page = fragment();
  const std::string sources = cellOf(page, "Clock sources:");
  // The search text stops before the last digit of the age, so an age that has moved on slightly
  // during the wait still matches.
  EXPECT_NE(std::string::npos, sources.find("10.0.0.1 (0:0")) << sources;
  EXPECT_NE(std::string::npos, sources.find("10.0.0.2 (0:0")) << sources;
  // Two requests within 50 ms see the same state.
  EXPECT_EQ(cellOf(fragment(), "Tessline Clock:"), cellOf(fragment(), "Tessline Clock:"));
  // The counter stands still: no clock, in red on a Tessline input.
  client_.inputState = 1;
  // Nothing writes the device file during this wait, so the counter keeps its last value. The
  // input state set above decides that the missing clock is shown in red.
  EXPECT_TRUE(waitUntil(
      "no clock",
      [&] {
        return cellOf(fragment(), "Tessline Clock:") ==
               "<td style='text-align: right;' class='bold red'>None</td>";
      },
      3s));
  // With no clock the row of sources disappears, although two masters were listed a moment ago.
  // The expected text is the marker cellOf() gives for a missing row.
  EXPECT_EQ("<no row Clock sources:>", cellOf(fragment(), "Clock sources:"));
  client_.inputState = 0;
}

}  // namespace
}  // namespace qntest
