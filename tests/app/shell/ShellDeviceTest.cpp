// The shell's device tools on the simulated board: the WAN chip's EEPROM as the file
// <root>/dev/eeprom/usb0 of a 256-byte image, the MAC address written there, and the
// port test against ports held by the test and by the running core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellScenario.h"
#include "support/CoreUnit.h"
#include "support/HeldPort.h"

namespace {
using namespace std::chrono_literals;

constexpr const char* kEeprom = "/dev/eeprom/usb0";

// 256 bytes: the MAC 00:50:C2:12:34:56 at offset 1, the identity string "SN4711" as
// three words at word 0x20 (pointer at word 8), the rest a pattern.
std::string eepromImage() {
  std::string image(256, '\0');
  // The cast keeps the low eight bits: byte 36 is 255 and byte 37, from 262, is 6. Neighbours
  // differ, so a dump that is shifted or skips a byte does not compare equal.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 3);
  const unsigned char mac[] = {0x00, 0x50, 0xC2, 0x12, 0x34, 0x56};
  for (int i = 0; i < 6; ++i) image[1 + i] = static_cast<char>(mac[i]);
  // Byte 16 is the length in words, 3 for the six characters; byte 17 is the position in words,
  // and 0x20 words are 0x40 bytes, where the string is put below.
  image[16] = 3;
  image[17] = 0x20;
  image.replace(0x40, 6, "SN4711");
  return image;
}

// Gives the dump the form of plain xxd output: "0x00000010:  AB CD [..]" adds "abcd".
std::string hexOfDump(const std::string& dump) {
  // "0x00000010:  AB CD ... [........]": the bytes between the colon and the '['.
  std::string hex;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    const size_t open = line.find(" [");
    // The heading has a colon and the serial number line has " [", but neither starts with "0x",
    // so both are left out.
    if (line.rfind("0x", 0) != 0 || colon == std::string::npos || open == std::string::npos)
      continue;
    // Extraction splits at any run of blanks, so the spacing between the bytes does not matter.
    std::istringstream bytes(line.substr(colon + 1, open - colon - 1));
    std::string b;
    while (bytes >> b) hex += b;
  }
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// Counts the logged writes by the start of the line, whatever their offset and length.
int eepromWrites(const qntest::UnitRoot& root) {
  int n = 0;
  for (const std::string& action : root.actions())
    if (action.rfind("eeprom usb0 write", 0) == 0) ++n;
  return n;
}

struct DeviceUnit {
  // The member unit is complete before this body runs, so its root exists when the image is
  // written.
  DeviceUnit() { unit.root().writeFile(kEeprom, eepromImage()); }
  std::string file() { return unit.root().real(kEeprom); }
  // sha256sum prints 64 hex digits and then the file name, which is cut off.
  std::string sha() { return qntest::commandOutput({"sha256sum", file()}).substr(0, 64); }
  qntest::CoreUnit unit;
};
}  // namespace

TEST(ShellDevice, EepromDumpIsTheFileAndTheSerialNumberLine) {
  QN_IN_PRIVATE_NETWORK();
  DeviceUnit d;
  const std::string text = shelltest::shellOutput("eeprom");
  ASSERT_EQ(0u, text.find("256 bytes in EEPROM:\r\n")) << text;
  std::string xxd = qntest::commandOutput({"xxd", "-p", d.file()});
  // xxd breaks its plain output into lines, while hexOfDump gives one string.
  std::erase(xxd, '\n');
  EXPECT_EQ(xxd, hexOfDump(text));
  EXPECT_NE(std::string::npos, text.find("\r\nSerial number [SN4711]\r\n")) << text;
}

TEST(ShellDevice, WanmacRefusesGroupLocalAndBadAddressesWithoutWriting) {
  QN_IN_PRIVATE_NETWORK();
  DeviceUnit d;
  const std::string before = d.sha();
  // The first byte 01 has bit 0 set (group) and 02 has bit 1 set (local). Then come five bytes
  // instead of six, a wrong separator and a last value too large for a byte. The bare command
  // comes last and must still read the old address.
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"wanmac 01:50:C2:00:00:01",
       "WAN eth chip EEPROM size is 256 bytes\r\nInvalid MAC addess bits 0/1\r\n"},
      {"wanmac 02.50.C2.00.00.01",
       "WAN eth chip EEPROM size is 256 bytes\r\nInvalid MAC addess bits 0/1\r\n"},
      {"wanmac 00:50:C2:00:00",
       "WAN eth chip EEPROM size is 256 bytes\r\nCannot convert MAC address, error -1\r\n"},
      {"wanmac 00;50;C2;00;00;01",
       "WAN eth chip EEPROM size is 256 bytes\r\nCannot convert MAC address, error -2\r\n"},
      {"wanmac 00:50:C2:00:00:1FF",
       "WAN eth chip EEPROM size is 256 bytes\r\nCannot convert MAC address, error -1\r\n"},
      {"wanmac", "WAN eth chip EEPROM size is 256 bytes\r\nMAC address is 00.50.C2.12.34.56\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.printed, shelltest::shellOutput(c.line)) << c.line;
  EXPECT_EQ(before, d.sha());
  // The equal hash alone would miss a write of the same bytes; the action log would show it.
  EXPECT_EQ(0, eepromWrites(d.unit.root()));
}

TEST(ShellDevice, WanmacWritesBytesOneToSixAndReadsThemBack) {
  QN_IN_PRIVATE_NETWORK();
  DeviceUnit d;
  // The address is given in lower case with colons and is read back in upper case with dots.
  EXPECT_EQ("WAN eth chip EEPROM size is 256 bytes\r\nMAC address is 00.50.C2.AB.CD.EF\r\n",
            shelltest::shellOutput("wanmac 00:50:c2:ab:cd:ef"));
  const std::string image = d.unit.root().readFile(kEeprom);
  ASSERT_EQ(256u, image.size());
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  EXPECT_EQ(std::string("\x00\x50\xC2\xAB\xCD\xEF", 6), image.substr(1, 6));
  // Only bytes 1 to 6 of the original image are replaced, so the comparison also proves that the
  // other 250 bytes stayed as they were.
  std::string expected = eepromImage();
  expected.replace(1, 6, image.substr(1, 6));
  EXPECT_EQ(expected, image);
  const std::vector<std::string> actions = d.unit.root().actions();
  // One write of six bytes at offset 1 is expected, not six single ones. The pattern accepts any
  // number of leading zeros in the magic value, and regex_match compares the whole line.
  const std::regex write("eeprom usb0 write 1 6 magic 0x0*9500");
  EXPECT_EQ(1, std::count_if(actions.begin(), actions.end(),
                             [&](const std::string& a) { return std::regex_match(a, write); }))
      << ::testing::PrintToString(actions);
}

TEST(ShellDevice, WithoutTheEepromFileTheErrorCodes) {
  QN_IN_PRIVATE_NETWORK();
  // A plain CoreUnit instead of DeviceUnit, so no image is written to the root.
  qntest::CoreUnit unit;
  const std::string eeprom = shelltest::shellOutput("eeprom");
  EXPECT_TRUE(std::regex_match(eeprom, std::regex("Cannot get EEPROM size, error -[23]\r\n"
                                                  "Serial number \\[\\]\r\n")))
      << eeprom;
  const std::string wanmac = shelltest::shellOutput("wanmac 00:50:C2:00:00:01");
  // The failed size query does not stop the command: the negative code is printed in place of the
  // size, and the write then fails with its own error.
  EXPECT_TRUE(std::regex_match(wanmac, std::regex("WAN eth chip EEPROM size is -[23] bytes\r\n"
                                                  "Cannot write MAC address, error -1\r\n")))
      << wanmac;
  EXPECT_TRUE(std::regex_match(shelltest::shellOutput("wanmac"),
                               std::regex("WAN eth chip EEPROM size is -[23] bytes\r\n"
                                          "Cannot read MAC address, error -1\r\n")));
}

TEST(ShellDevice, BindportSeesHeldPortsAndTheCoresUdpPort) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  // The flags are TCP, then UDP. The ports stay held until the test ends, and the shell must name
  // just the protocols left over: 20001, held for TCP, is bindable as UDP.
  qntest::HeldPort tcp(true, false, 20001), udp(false, true, 20002), both(true, true, 20003);
  ASSERT_TRUE(tcp.held() && udp.held() && both.held());
  // With '#' the number is decimal, without it hexadecimal: 1F41 is 8001, while 8000 would be
  // 32768 and is refused. On 7999 the running core holds UDP, so only TCP is left.
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"bindport #20001", "Port 20001 bindable as UDP \r\n"},
      {"bindport #20002", "Port 20002 bindable as TCP \r\n"},
      {"bindport #20003", "Port 20003 bindable as \r\n"},
      {"bindport #20004", "Port 20004 bindable as TCP UDP \r\n"},
      {"bindport #7999", "Port 7999 bindable as TCP \r\n"},
      {"bindport 1F41", "Port 8001 bindable as TCP UDP \r\n"},
      {"bindport 8000", "Bad parameter\r\n"},
      {"bindport x", "Bad parameter\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.printed, shelltest::shellOutput(c.line)) << c.line;
  // Without a parameter the command prints a table of known ports; a protocol that cannot be bound
  // leaves blanks, so the names stay in their column.
  const std::string table = shelltest::shellOutput("bindport");
  EXPECT_EQ(0u, table.find("Bindable ports:\r\n    22: TCP UDP    SSH\r\n")) << table;
  EXPECT_NE(std::string::npos, table.find("\r\n  7999: TCP        CoreMessaging\r\n")) << table;
  EXPECT_NE(std::string::npos, table.find("\r\n  9153: TCP UDP    RTP/Codec3\r\n")) << table;
}
