// The network files: the interfaces file read back by ifquery, the reader's stanza
// rules, wpa_supplicant.conf for each protocol and for hostile values, and the setters'
// change marks.
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "storage/store/NetConfig.h"

namespace {

// ifquery unpacked by the set-up script into the build tree.
std::string ifquery() {
  // The build tree of this configuration is searched first, then the default one under the source
  // tree. An empty result makes the caller skip its test instead of failing it.
  for (const std::string& dir :
       {std::string(QN_BINARY_DIR) + "/tools", std::string(QN_SOURCE_DIR) + "/build/tools"}) {
    const std::string path = dir + "/ifupdown/sbin/ifquery";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
  }
  return "";
}

// Works on NetConfig directly, without a storage process. The object gets its time from now, so a
// test decides which stamp a change receives.
class NetConfigTest : public ::testing::Test {
 protected:
  // The file is there for the sake of its folder: live files cannot be created while /etc/network
  // is missing.
  void SetUp() override { root.writeFile("/etc/network/.keep", ""); }
  qntest::UnitRoot root;
  int64_t now = 100;
  // The function captures this and reads now at each call, so assigning now later affects the next
  // change.
  NetConfig net{"/flash/conf/", [this] { return now; }};
};

TEST_F(NetConfigTest, InterfacesFileReadByIfquery) {
  const std::string tool = ifquery();
  if (tool.empty())
    GTEST_SKIP() << "ifquery is absent: run scripts/setup.sh to unpack it into the build tree";
  struct Case {
    const char* what;
    bool dhcp0;
    uint32_t addr0, mask0, gw0;
    const char* eth0;  // ifquery's answer for eth0
  };
  // Addresses are numbers with the first part in the highest byte: 0xC0A80A05 is C0.A8.0A.05, or
  // 192.168.10.5. In the first case the gateway is 0 and ifquery reports none, so a zero gateway
  // gets no line.
  const Case cases[] = {
      {"defaults", true, 0, 0, 0, "address: 0.0.0.0\nnetmask: 0.0.0.0\n"},
      {"static with gateway", false, 0xC0A80A05, 0xFFFFFF00, 0xC0A80A01,
       "address: 192.168.10.5\nnetmask: 255.255.255.0\ngateway: 192.168.10.1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One object serves both cases, so every field is set each time and nothing is left from the
    // case before.
    net.setDhcp(0, c.dhcp0);
    net.setAddress(0, c.addr0);
    net.setNetmask(0, c.mask0);
    net.setGateway(0, c.gw0);
    ASSERT_EQ(net.writeInterfaces("/etc/network/interfaces"), 0);
    const std::string file = root.real("/etc/network/interfaces");
    int status = -1;
    // usb0 was never set; its stanza comes from the defaults and is written all the same.
    EXPECT_EQ(qntest::commandOutput({tool, "-i", file, "--list"}, &status), "lo\neth0\nusb0\n");
    EXPECT_EQ(status, 0);
    std::string eth0 = qntest::commandOutput({tool, "-i", file, "eth0"}, &status);
    EXPECT_EQ(status, 0);
    // ifquery adds the broadcast address it derives for static stanzas.
    const size_t broadcast = eth0.find("broadcast:");
    // Removes the line up to and including its line end, so that the rest can be compared as one
    // text.
    if (broadcast != std::string::npos)
      eth0.erase(broadcast, eth0.find('\n', broadcast) + 1 - broadcast);
    EXPECT_EQ(eth0, c.eth0);
  }
}

TEST_F(NetConfigTest, DefaultInterfacesFileText) {
  ASSERT_EQ(net.writeInterfaces("/etc/network/interfaces"), 0);
  EXPECT_EQ(root.readFile("/etc/network/interfaces"),
            "auto lo\niface lo inet loopback\n\nmapping hotplug\n  script grep\n  map usb0\n\n"
            "allow-hotplug eth0\nauto eth0\niface eth0 inet dhcp\n  address 0.0.0.0\n  netmask "
            "0.0.0.0\n\n"
            "allow-hotplug usb0\nauto usb0\niface usb0 inet dhcp\n  address 0.0.0.0\n  netmask "
            "0.0.0.0\n\n");
  struct stat st;
  // The text goes through a temporary file beside the target, and none may remain after a
  // successful write.
  EXPECT_NE(0, ::stat(root.real("/etc/network/interfaces.tmp").c_str(), &st));
  EXPECT_EQ(net.writeInterfaces("/no/such/folder/interfaces"), NetConfig::kCannotCreate);
}

TEST_F(NetConfigTest, ReaderStanzaCases) {
  struct Case {
    const char* what;
    const char* text;
    int result;
    uint32_t addr0, mask0, gw0;
    uint8_t dhcp0;
    uint32_t addr1;
    uint8_t dhcp1;
  };
  // A stanza that is being read ends at the next iface line and uses that line up, which is why
  // usb0 is lost without a blank line before it. In the skipped case the blank after "static"
  // keeps the eth0 line from being recognised: there is no error for its missing address, and usb0
  // right behind it is read, CRLF included.
  const Case cases[] = {
      {"both static",
       "iface eth0 inet static\n  address 10.0.0.2\n\tnetmask 255.0.0.0\n  gateway 10.0.0.1\n\n"
       "iface usb0 inet static\n  address 10.1.0.2\n  netmask 255.255.0.0\n",
       0, 0x0A000002, 0xFF000000, 0x0A000001, 0, 0x0A010002, 0},
      {"static without netmask", "iface eth0 inet static\n  address 10.0.0.2\n\n",
       NetConfig::kIncompleteStatic, 0x0A000002, 0, 0, 0, 0, 0},
      {"commented address in dhcp",
       "iface eth0 inet dhcp\n  #address 10.0.0.9\n  # netmask 255.255.255.0\n", 0, 0x0A000009,
       0xFFFFFF00, 0, 1, 0, 0},
      {"comment in static is not read",
       "iface eth0 inet static\n  #address 10.0.0.9\n  netmask 255.0.0.0\n",
       NetConfig::kIncompleteStatic, 0, 0xFF000000, 0, 0, 0, 0},
      {"usb0 right behind eth0 is lost",
       "iface eth0 inet dhcp\n  address 10.0.0.3\niface usb0 inet static\n  address 10.1.0.2\n", 0,
       0x0A000003, 0, 0, 1, 0, 0},
      {"bad value keeps the field",
       "iface eth0 inet dhcp\n  address 10.0.0.300\n  netmask 255.255.255.0\n", 0, 0, 0xFFFFFF00, 0,
       1, 0, 0},
      {"other stanzas skipped",
       "iface wlan0 inet static\n  address 1.2.3.4\niface eth0 inet static \n"
       "iface usb0 inet dhcp\r\n  address 10.1.0.7\r\n",
       0, 0, 0, 0, 0, 0x0A010007, 1},
      {"empty", "", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.writeFile("/flash/conf/interfaces", c.text);
    now = 0;
    // All cases use the same object, so the zeros expected after a case with values show that each
    // read starts from empty fields. Values read before an error are kept: the static stanza
    // without netmask still yields its address.
    EXPECT_EQ(net.readInterfaces(), c.result);
    EXPECT_EQ(net.address(0), c.addr0);
    EXPECT_EQ(net.netmask(0), c.mask0);
    EXPECT_EQ(net.gateway(0), c.gw0);
    EXPECT_EQ(net.dhcp(0), c.dhcp0);
    EXPECT_EQ(net.address(1), c.addr1);
    EXPECT_EQ(net.dhcp(1), c.dhcp1);
    EXPECT_EQ(net.changeStamp(), 0);
    // Values that come from the file are not a change, so reading must not cause a write.
    EXPECT_FALSE(net.liveChanged());
  }
  std::remove(root.real("/flash/conf/interfaces").c_str());
  // A missing file is an error of its own, unlike the empty file above, which reads as 0.
  EXPECT_EQ(net.readInterfaces(), NetConfig::kCannotOpen);
}

TEST_F(NetConfigTest, WrittenFileReadsBack) {
  net.setDhcp(0, false);
  net.setAddress(0, 0x0A000005);
  net.setNetmask(0, 0xFFFFFF00);
  net.setGateway(0, 0x0A000001);
  // Slot 1 stays on DHCP, so this also covers an address that is stored in a DHCP stanza.
  net.setAddress(1, 0x0A010005);
  ASSERT_EQ(net.writeFlash(false), 0);
  // A second object is used so that the values can only have come from the file.
  NetConfig other("/flash/conf/", [] { return 1; });
  EXPECT_EQ(other.readInterfaces(), 0);
  for (int slot : {0, 1}) {
    EXPECT_EQ(other.address(slot), net.address(slot));
    EXPECT_EQ(other.netmask(slot), net.netmask(slot));
    EXPECT_EQ(other.gateway(slot), net.gateway(slot));
    EXPECT_EQ(other.dhcp(slot), net.dhcp(slot));
  }
}

// There are two independent marks: liveChanged for the files under /etc, cleared by writeLive, and
// changeStamp for flash, cleared to 0 by writeFlash. The stamp keeps the time of the change until
// then.
TEST_F(NetConfigTest, SettersMarkChangesOnce) {
  net.setAddress(0, 5);
  EXPECT_EQ(net.changeStamp(), 100);
  EXPECT_TRUE(net.liveChanged());
  ASSERT_EQ(net.writeLive(false), 0);
  EXPECT_FALSE(net.liveChanged());
  now = 200;
  // The same value again is no change. The stamp checked below is still 100 although the clock now
  // says 200.
  net.setAddress(0, 5);
  EXPECT_FALSE(net.liveChanged());
  // Slots out of range are ignored by the setters and leave no mark; the getters answer 0 or an
  // empty text for them.
  net.setAddress(7, 9);
  net.setEssid(-1, "x");
  EXPECT_FALSE(net.liveChanged());
  EXPECT_EQ(net.address(7), 0u);
  EXPECT_EQ(net.dhcpName(9), "");
  EXPECT_EQ(net.changeStamp(), 100);
  ASSERT_EQ(net.writeFlash(false), 0);
  EXPECT_EQ(net.changeStamp(), 0);
}

TEST_F(NetConfigTest, FailedWritesKeepTheirMarks) {
  net.setAddress(0, 5);
  // No folder for the live files: the marks stay, so the next attempt writes.
  ::rmdir(root.real("/etc/network/.keep").c_str());
  std::remove(root.real("/etc/network/.keep").c_str());
  // rmdir succeeds only on an empty folder, so the .keep file had to go first.
  ASSERT_EQ(0, ::rmdir(root.real("/etc/network").c_str()));
  EXPECT_EQ(net.writeLive(false), NetConfig::kCannotCreate);
  // If a failed write cleared the mark, the change would never reach the file, since
  // writeLive(false) acts on marked changes only.
  EXPECT_TRUE(net.liveChanged());
  ASSERT_EQ(0, ::mkdir(root.real("/etc/network").c_str(), 0755));
  EXPECT_EQ(net.writeLive(false), 0);
  EXPECT_FALSE(net.liveChanged());
  // Moving the folder away makes the flash write fail, and moving it back lets the same pending
  // change be written without another setter call.
  ASSERT_EQ(0, ::rename(root.real("/flash/conf").c_str(), root.real("/flash/conf.away").c_str()));
  EXPECT_NE(net.writeFlash(false), 0);
  EXPECT_EQ(net.changeStamp(), 100);
  ASSERT_EQ(0, ::rename(root.real("/flash/conf.away").c_str(), root.real("/flash/conf").c_str()));
  EXPECT_EQ(net.writeFlash(false), 0);
  EXPECT_EQ(net.changeStamp(), 0);
}

// Gives the whole expected file for one pair of lines. Comparing all of it means that a value
// which breaks out of its line and adds settings is noticed.
std::string wpaFile(const std::string& ssidLine, const std::string& pskLine) {
  return "ctrl_interface=/var/run/"
         "wpa_supplicant\nctrl_interface_group=0\neapol_version=1\nap_scan=1\n"
         "fast_reauth=1\nnetwork={\n" +
         ssidLine +
         "\n  proto=WPA RSN\n  key_mgmt=WPA-PSK\n"
         "  pairwise=CCMP TKIP\n  group=CCMP TKIP WEP104 WEP40\n" +
         pskLine + "\n}\n";
}

TEST_F(NetConfigTest, WpaSupplicantLinesForEachProtocolAndHostileValues) {
  const std::string hex64(64, 'a');
  struct Case {
    const char* what;
    uint32_t protocol;
    std::string essid, key;
    bool refused;  // the file keeps the last key that could go into it
    std::string expected;
  };
  // The refused keys come after "pass phrase" was taken: the file keeps that one and
  // still takes the new ESSID.
  const std::string kept = wpaFile("  ssid=\"Studio\"", "  psk=\"pass phrase\"");
  // Protocol 4 takes exactly 64 hex digits and writes them without quotes; the others write the
  // key quoted. An ESSID with a control character is written as hex bytes, so "a\tb" becomes
  // 610962, while quotes inside an ESSID stay as they are. The last key is 64 characters long, but
  // two of them are quotes and not hex digits.
  const Case cases[] = {
      {"none", 0, "Studio", "", false, wpaFile("  ssid=\"Studio\"", "  psk=\"\"")},
      {"wep string", 1, "Studio", "abcde", false, wpaFile("  ssid=\"Studio\"", "  psk=\"abcde\"")},
      {"wep hex", 2, "Studio", "0102030405", false,
       wpaFile("  ssid=\"Studio\"", "  psk=\"0102030405\"")},
      {"wpa pass phrase", 3, "My \"Net\"", "pass phrase", false,
       wpaFile("  ssid=\"My \"Net\"\"", "  psk=\"pass phrase\"")},
      {"wpa raw key", 4, "Studio", hex64, false, wpaFile("  ssid=\"Studio\"", "  psk=" + hex64)},
      {"ssid with a line break", 3, "a\n}\nnetwork={", "pass phrase", false,
       wpaFile("  ssid=610a7d0a6e6574776f726b3d7b", "  psk=\"pass phrase\"")},
      {"ssid with a tab", 3, "a\tb", "pass phrase", false,
       wpaFile("  ssid=610962", "  psk=\"pass phrase\"")},
      {"key with a line break", 3, "Studio", "x\"\n}\nnetwork={", true, kept},
      {"raw key too short", 4, "Studio", std::string(63, 'a'), true, kept},
      {"raw key not hex", 4, "Studio", std::string(63, 'a') + "g", true, kept},
      {"raw key with quotes", 4, "Studio", "\"" + std::string(62, 'a') + "\"", true, kept},
  };
  // The order of the cases matters, because net is shared and a refused key leaves the last
  // accepted one in the file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.writeFile("/etc/wpa_supplicant.conf", "previous");
    net.setWlanProtocol(4, c.protocol);
    net.setEssid(4, c.essid);
    net.setKey(4, c.key);
    EXPECT_EQ(net.writeWpaSupplicant("/etc/wpa_supplicant.conf"), 0);
    EXPECT_EQ(root.readFile("/etc/wpa_supplicant.conf"), c.expected);
    // Asking also clears the refusal, which is why the check after the second write expects false.
    EXPECT_EQ(net.takeKeyRefusal(), c.refused);
    // Reported once: the next write of the same key says nothing more.
    (void)net.writeWpaSupplicant("/etc/wpa_supplicant.conf");
    EXPECT_FALSE(net.takeKeyRefusal());
  }
}

TEST_F(NetConfigTest, RefusedKeyKeepsOnlyItselfOutOfTheFile) {
  net.setWlanProtocol(4, 3);
  net.setEssid(4, "Studio");
  net.setKey(4, "good key");
  EXPECT_FALSE(net.takeKeyRefusal());
  net.setKey(4, "bad\nkey");
  // Nothing has been written yet, so the key is judged when it is set and not only when the file
  // is made.
  EXPECT_TRUE(net.takeKeyRefusal());
  struct Step {
    const char* what;
    uint32_t protocol;
    std::string essid, key;
    std::string ssidLine, pskLine;
  };
  const std::string hex64(64, 'b');
  // The accepted key is remembered together with its form. After the change to protocol 4, "better
  // key" is no valid raw key, yet the file keeps it in quotes until 64 hex digits arrive.
  const Step steps[] = {
      {"a new ESSID with the refused key", 3, "Newsroom", "bad\nkey", "  ssid=\"Newsroom\"",
       "  psk=\"good key\""},
      {"another ESSID", 3, "Outside", "bad\nkey", "  ssid=\"Outside\"", "  psk=\"good key\""},
      {"a good key again", 3, "Outside", "better key", "  ssid=\"Outside\"",
       "  psk=\"better key\""},
      {"raw protocol before its key", 4, "Outside", "better key", "  ssid=\"Outside\"",
       "  psk=\"better key\""},
      {"then the raw key", 4, "Outside", hex64, "  ssid=\"Outside\"", "  psk=" + hex64},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Protocol, ESSID and key are set one after another, so the new protocol meets the old key for
    // a moment; the file is written only after all three.
    net.setWlanProtocol(4, s.protocol);
    net.setEssid(4, s.essid);
    net.setKey(4, s.key);
    ASSERT_EQ(net.writeLive(false), 0);
    EXPECT_EQ(root.readFile("/etc/wpa_supplicant.conf"), wpaFile(s.ssidLine, s.pskLine));
  }
}

// A change that no file shows (the WLAN DHCP name) marks the files but costs no write:
// the files stay the same ones (same inode), while a real change replaces them.
TEST_F(NetConfigTest, FilesThatAlreadyHoldTheTextAreNotRewritten) {
  // Returns 0 for a missing file, so the check against 0 below proves that there was a file to
  // compare with.
  auto inode = [this](const char* path) {
    struct stat st {};
    return ::stat(root.real(path).c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  // Nothing has been changed yet; true makes it write regardless of the marks, so that both files
  // exist.
  ASSERT_EQ(net.writeLive(true), 0);
  const ino_t interfaces = inode("/etc/network/interfaces");
  const ino_t wpa = inode("/etc/wpa_supplicant.conf");
  ASSERT_NE(interfaces, 0u);
  net.setDhcpName(4, "studio_public_wifi");
  ASSERT_TRUE(net.liveChanged());
  ASSERT_EQ(net.writeLive(false), 0);
  EXPECT_FALSE(net.liveChanged());
  EXPECT_EQ(inode("/etc/network/interfaces"), interfaces);
  EXPECT_EQ(inode("/etc/wpa_supplicant.conf"), wpa);
  net.setAddress(0, 0x0A000005);
  net.setEssid(4, "Studio");
  ASSERT_EQ(net.writeLive(false), 0);
  // The new text is put in place as a new file while the old one still exists, so the inode number
  // has to differ.
  EXPECT_NE(inode("/etc/network/interfaces"), interfaces);
  EXPECT_NE(root.readFile("/etc/network/interfaces").find("address 10.0.0.5"), std::string::npos);
  EXPECT_NE(root.readFile("/etc/wpa_supplicant.conf").find("ssid=\"Studio\""), std::string::npos);
  // A file changed by someone else is put right again.
  root.writeFile("/etc/wpa_supplicant.conf", "changed");
  // Some change is needed to set the mark, as writeLive(false) would otherwise do nothing. The
  // file is then restored, so the text is compared with what is on disk and not with what was last
  // written.
  net.setDhcpName(4, "other_wifi");
  ASSERT_EQ(net.writeLive(false), 0);
  EXPECT_NE(root.readFile("/etc/wpa_supplicant.conf").find("ssid=\"Studio\""), std::string::npos);
}

TEST(NetConfigParse, QuotedLines) {
  std::string text;
  // The result is the slot number that follows the prefix, here 4, and the text between the quotes
  // goes to the last argument. Errors are returned in place of the slot.
  EXPECT_EQ(NetConfig::parseQuotedIndexed("essid4=\"Studio\"", "essid", text), 4);
  EXPECT_EQ(text, "Studio");
  // The prefix is compared with case.
  EXPECT_EQ(NetConfig::parseQuotedIndexed("essid4=\"Studio\"", "ESSID", text),
            NetConfig::kNoPrefix);
  // Slot 4 is accepted and 5 is not; a missing digit gives the same error.
  EXPECT_EQ(NetConfig::parseQuotedIndexed("essid5=\"x\"", "essid", text), NetConfig::kBadSlot);
  EXPECT_EQ(NetConfig::parseQuotedIndexed("essid", "essid", text), NetConfig::kBadSlot);
  EXPECT_EQ(NetConfig::parseQuotedIndexed("essid1=\"x", "essid", text), NetConfig::kNoQuotes);
  // Starts at a value other than 0 so that the next check proves that an empty text sets the
  // address to 0 and does not leave it untouched.
  uint32_t a = 7;
  EXPECT_EQ(NetConfig::parseQuotedAddress("ip0=\"\"", "ip", a), 0);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(NetConfig::parseQuotedAddress("ip1=\"10.0.0.1\"", "ip", a), 1);
  EXPECT_EQ(a, 0x0A000001u);
  // Three parts are not completed to an address but refused.
  EXPECT_EQ(NetConfig::parseQuotedAddress("ip1=\"10.0.0\"", "ip", a), NetConfig::kBadAddress);
}

}  // namespace
