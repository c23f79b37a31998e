// Settings from web forms on a running web unit, and its status fragment: curl's
// redirect, the one update at a front panel, the network configurator's request, the
// registration that storage sends to telephony, the MAC address in the EEPROM, the
// manual time at storage's clock, and the fragment of a state the driver injects,
// against its golden text and xmllint.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/Board.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSysvarUpdate = 15, kNetReconfigure = 46, kRegister = 80;
constexpr const char* kCredentials = "admin:s3cret";

std::string textItem(int32_t id, const std::string& text) {
  return u32(static_cast<uint32_t>(id)) + u32('s') + text + '\0';
}
std::string u16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string u64(uint64_t v) {
  return u32(static_cast<uint32_t>(v)) + u32(static_cast<uint32_t>(v >> 32));
}
std::string u8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// The status line and headers of a request with the unit's credentials (curl -D).
std::string headersOf(const std::string& target) {
  return commandOutput({"curl", "-s", "-g", "--max-time", "5", "-o", "/dev/null", "-D", "-", "-u",
                        kCredentials, "http://127.0.0.1:80" + target});
}
std::string bodyOf(const std::string& target) {
  return commandOutput({"curl", "-s", "-g", "--max-time", "5", "http://127.0.0.1:80" + target});
}

// The next message of that code a client receives within the deadline, "" when none.
std::string nextOf(QNTudpClient& client, uint32_t code, int timeoutMs = 3000) {
  for (std::string m = nextMessage(client, timeoutMs); !m.empty();
       m = nextMessage(client, timeoutMs))
    if (readU32(m) == code) return m;
  return std::string();
}

void drain(QNTudpClient& client) {
  while (!quiet(client, 150)) {}
}

class WebForms : public ::testing::Test {
 protected:
  void start() {
    unit_ = std::make_unique<WebUnit>();
    ASSERT_TRUE(
        unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio_A")));
    ASSERT_TRUE(waitUntil(
        "the password in html",
        [] { return headersOf("/system").find(" 200 OK") != std::string::npos; }, 10s));
  }
  std::unique_ptr<WebUnit> unit_;
};

TEST_F(WebForms, SettingsReachTheUnit) {
  QN_IN_PRIVATE_NETWORK();
  start();
  auto ui = unit_->attach(kUI);
  auto netkeeper = unit_->attach(kNetkeeper);
  auto telephony = unit_->attach(kTelephony);
  for (QNTudpClient* client : {ui.get(), netkeeper.get(), telephony.get()}) drain(*client);

  // A variable: the redirect back to the page, one update with the changed items.
  const std::string redirect = headersOf("/system?DEVNAME=Desk-B&LOOPMODE=1&sUID=4");
  EXPECT_EQ(0u, redirect.find("HTTP/1.0 303 See Other\r\n")) << redirect;
  EXPECT_NE(std::string::npos, redirect.find("\r\nLocation: /system\r\n")) << redirect;
  const std::string update = nextOf(*ui, kSysvarUpdate);
  EXPECT_NE(std::string::npos, update.find(textItem(2, "Desk-B"))) << platform::escapeLine(update);
  EXPECT_TRUE(quiet(*ui, 300));
  // A registration setting: storage registers the unit again with telephony.
  EXPECT_NE(std::string::npos, nextOf(*telephony, kRegister).substr(0, 4).find(u32(kRegister)));

  // An interface group: the network configurator is asked to set up the WiFi.
  drain(*telephony);
  (void)headersOf("/network?WIFIESSID=studio&ETH0IP=10.0.0.7");
  EXPECT_EQ(u32(kNetReconfigure) + u32(2), nextOf(*netkeeper, kNetReconfigure));
  EXPECT_NE("", nextOf(*ui, kSysvarUpdate));
  EXPECT_EQ("", nextOf(*telephony, kRegister, 500));  // no registration setting changed

  // The status page takes no settings.
  drain(*ui);
  EXPECT_NE(std::string::npos, bodyOf("/status?DEVNAME=other").find("Desk-B - Status"));
  EXPECT_TRUE(quiet(*ui, 300));
}

TEST_F(WebForms, MacAddressAndManualTime) {
  QN_IN_PRIVATE_NETWORK();
  start();
  UnitRoot& root = unit_->root();
  root.writeFile("/dev/eeprom/usb0", std::string(256, '\xff'));
  (void)headersOf("/configuremac?sMACADDR=00%3A1A%3A2B%3A3C%3A4D%3A5E");
  int status = -1;
  const std::string bytes =
      commandOutput({"python3", "-c",
                     "import sys; d = open(sys.argv[1], 'rb').read(); print(len(d), d[0:8].hex())",
                     root.real("/dev/eeprom/usb0")},
                    &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("256 ff001a2b3c4d5eff\n", bytes);

  // The form's time is the unit's local time; storage's default zone is UTC-5.
  (void)headersOf("/system?sSETTIME=2024-05-17+10%3A20%3A30");
  EXPECT_TRUE(waitUntil("the clock set by storage",
                        [&] {
                          for (const std::string& action : root.actions())
                            if (action.find("settimeofday 1715959230.") != std::string::npos)
                              return true;
                          return false;
                        }))
      << root.readFile(WebUnit::kStorageOut) << unit_->htmlOut();
}

// The fragment's texts that change by themselves: times and ages.
std::string steady(const std::string& fragment) {
  std::string text = std::regex_replace(
      fragment, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC)"), "<time> UTC");
  text = std::regex_replace(text, std::regex(R"(>\d+-\d\d:\d\d:\d\d<)"), "><duration><");
  return std::regex_replace(text, std::regex(R"(\(\d+:\d\d ago\))"), "(<age> ago)");
}

std::string interfaceRecord(uint32_t address, uint32_t gateway, uint64_t mac, uint8_t dhcp,
                            uint8_t configured, uint8_t present) {
  return u32(address) + u32(0xFFFFFF00u) + u32(gateway) + u64(mac) + u8(dhcp) + u8(configured) +
         u8(present);
}

std::string clockWords(uint32_t counter, uint32_t master, uint32_t identity) {
  // The master's address in network order, as the audio driver writes it.
  const uint32_t big =
      (master >> 24) | ((master >> 8) & 0xFF00) | ((master << 8) & 0xFF0000) | (master << 24);
  return u32(counter) + u32(big) + u32(identity);
}

TEST_F(WebForms, StatusFragmentOfAnInjectedState) {
  QN_IN_PRIVATE_NETWORK();
  start();
  UnitRoot& root = unit_->root();
  constexpr const char* kClock = "/dev/quellin_hda_memrd0";
  root.writeFile("/sys/class/thermal/thermal_zone0/temp", "86000\n");
  root.writeFile(kClock, clockWords(1, 0x0A000021, 5));
  unit_->restart();  // the clock device is opened at start
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio_A")));
  UnitDriver& driver = unit_->driver();
  const std::vector<std::string> messages = {
      u32(14) + u32(0x0A000005) + u16(5060) + u32(0xC0A80101) + "dir<b>one</b>" + '\0',
      u32(27) + u32(9) + u32(11) + u32(12) + u32(13) + u32(14) + u32(1500) + u32(555) + u32(16),
      u32(28) + u32(4) + u32(48000) + u32(2) + u32(192000),
      u32(29) + u32(3) + u32(48000) + u32(2) + u32(99),
      u32(34) + u32(9) + u32(21) + u32(22) + u32(23) + u32(24) + u32(2500) + u32(555) + u32(26) +
          u32(128000),
      u32(38) + interfaceRecord(0xC0A80005, 0xC0A80001, 0xA1B2C3D4E5F6, 1, 1, 1) +
          interfaceRecord(0x0A000005, 0, 0x112233445566, 0, 1, 0) +
          interfaceRecord(0, 0, 0, 0, 0, 0) +
          interfaceRecord(0x0B000001, 0x0B000002, 0x010203040506, 1, 0, 1),
      u32(39) + u32(13) + u32(1) + u32(0) + "<script>alert(1)</script> & Co" + '\0',
      u32(165) + u32(3),
      u32(170) + u32(5) + u32(0) + "ttyUSB<0>" + '\0',
      u32(173) + u8(1) + u8(0) + u32(48000) + u32(44100) + u32(6),
      u32(178) + u32(1),
  };
  for (const std::string& m : messages) ASSERT_TRUE(driver.send(readU32(m), m.substr(4), kHTML));
  // One master, counting: the clock is good.
  uint32_t counter = 1;
  std::string fragment;
  ASSERT_TRUE(waitUntil(
      "the injected state",
      [&] {
        root.writeFile(kClock, clockWords(++counter, 0x0A000021, 5));
        fragment = bodyOf("/status?sUPDATE=1");
        return fragment.find("ttyUSB&lt;0&gt; installed") != std::string::npos &&
               fragment.find(">OK<") != std::string::npos;
      },
      10s))
      << fragment;
  const std::string golden = QN_SOURCE_DIR "/tests/app/html/unit/golden/status-fragment.html";
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), steady(fragment));
  if (const char* update = std::getenv("QN_UPDATE_GOLDEN"); update != nullptr && *update == '1')
    std::ofstream(golden, std::ios::binary) << steady(fragment);
  EXPECT_EQ(std::string::npos, fragment.find("<script>"));
  EXPECT_EQ(std::string::npos, fragment.find("<b>one"));
  int status = -1;
  const std::string lint =
      commandOutput({"xmllint", "--html", "--noout", "-"}, &status, fragment, true);
  EXPECT_EQ(0, status) << lint;
  EXPECT_EQ("", lint);

  // 85 degrees is not hot yet; a second master with a new identity.
  root.writeFile("/sys/class/thermal/thermal_zone0/temp", "85000\n");
  ASSERT_TRUE(waitUntil(
      "two masters",
      [&] {
        ++counter;
        root.writeFile(kClock, clockWords(counter, 0x0A000022, 100 + counter));
        fragment = bodyOf("/status?sUPDATE=1");
        // The temperature is read again once the page's refresh period is over.
        return fragment.find(">Multiple<") != std::string::npos &&
               fragment.find(">85&deg;C") != std::string::npos;
      },
      10s))
      << fragment;
  EXPECT_NE(std::string::npos,
            fragment.find("<td style='text-align: right;'>85&deg;C / 185&deg;F</td>"));
  EXPECT_NE(std::string::npos, fragment.find("10.0.0.33 (0:0")) << fragment;
  EXPECT_NE(std::string::npos, fragment.find("10.0.0.34 (0:0")) << fragment;
}

}  // namespace
}  // namespace qntest
