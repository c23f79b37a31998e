// The Ethernet EEPROM on the simulated board: a file under the unit root whose bytes
// the tests read back with python3.
#include <cerrno>
#include <cstring>
#include <linux/ethtool.h>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTethEeprom.h"
#include "platform/netif/NetControl.h"
#include "support/UnitRoot.h"

namespace {

constexpr const char* kEeprom = "/dev/eeprom/eth0";
constexpr uint32_t kMagic = 0x12345678;

class EthEepromTest : public ::testing::Test {
 protected:
  // Fills the file with 0xFF and opens it afterwards, since open() without a file ends in
  // kNoDriverInfo. A second call replaces the EEPROM with one of another size.
  void blank(int size) {
    root.writeFile(kEeprom, std::string(static_cast<size_t>(size), '\xFF'));
    eeprom.open("eth0");
  }
  // Bytes of the EEPROM file as hex, by python3.
  std::string fileHex(int offset, int n) {
    return qntest::commandOutput({"python3", "-c",
                                  "import sys; d = open(sys.argv[1], 'rb').read(); print(d[" +
                                      std::to_string(offset) + ":" + std::to_string(offset + n) +
                                      "].hex(), end='')",
                                  root.real(kEeprom)});
  }

  // Declared before eeprom, so the files outlive the object that has them open.
  qntest::UnitRoot root;
  QNTethEeprom eeprom;
};

TEST_F(EthEepromTest, OpenStates) {
  EXPECT_EQ(eeprom.size(), QNTethEeprom::kNotOpened);
  eeprom.open("eth0");  // no EEPROM file: the driver query fails
  EXPECT_EQ(eeprom.size(), QNTethEeprom::kNoDriverInfo);
  EXPECT_EQ(eeprom.descriptor(), -1);
  blank(64);
  EXPECT_EQ(eeprom.size(), 64);
  EXPECT_GE(eeprom.descriptor(), 0);
  eeprom.open(nullptr);
  EXPECT_EQ(eeprom.size(), QNTethEeprom::kNotOpened);
  EXPECT_EQ(eeprom.descriptor(), -1);
  eeprom.open("../../etc/x");
  EXPECT_EQ(eeprom.size(), QNTethEeprom::kNoDriverInfo);
}

TEST_F(EthEepromTest, BlankEepromHasNoIdString) {
  blank(64);
  // The old text shows that the buffer is cleared even when no id is found.
  char text[QNTethEeprom::kIdBufferSize] = "junk";
  EXPECT_EQ(eeprom.readIdString(text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(EthEepromTest, IdStringIsWrittenAtItsPlaceAndReadBack) {
  blank(64);
  // 15 characters are refused before anything is written; 14 and a terminator still fit.
  EXPECT_EQ(eeprom.writeIdString("123456789012345", kMagic), -4);
  EXPECT_TRUE(root.actions().empty());
  EXPECT_EQ(eeprom.writeIdString("AB-1234-567890", kMagic), 0);
  // The 14 characters and their zero fill 15 bytes; the last ff is the untouched byte 47.
  EXPECT_EQ(fileHex(32, 16), "41422d313233342d35363738393000ff");
  // Both bytes count in 16-bit words: 8 words cover the id's 15 bytes, and 0x10 is word 16, so
  // byte 32.
  EXPECT_EQ(fileHex(16, 2), "0810");
  auto actions = root.actions();
  ASSERT_EQ(actions.size(), 2u);
  // The text is written before the pointer word, so the word does not point at an id that is yet
  // to be written.
  EXPECT_EQ(actions[0], "eeprom eth0 write 32 15 magic 0x12345678");
  EXPECT_EQ(actions[1], "eeprom eth0 write 16 2 magic 0x12345678");
  char text[QNTethEeprom::kIdBufferSize];
  EXPECT_EQ(eeprom.readIdString(text), 14);
  EXPECT_STREQ(text, "AB-1234-567890");

  // Removing the id clears just the pointer word; the old text stays at byte 32 but is no longer
  // found.
  EXPECT_EQ(eeprom.writeIdString(nullptr, kMagic), 0);
  EXPECT_EQ(fileHex(16, 2), "0000");
  EXPECT_EQ(root.actions().size(), 3u);  // only the pointer word
  EXPECT_EQ(eeprom.readIdString(text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(EthEepromTest, IdStringEdgeCases) {
  blank(40);
  EXPECT_EQ(eeprom.writeIdString("longer than 7", kMagic), -2);  // 32 + 14 > 40
  char text[QNTethEeprom::kIdBufferSize];
  const uint8_t tooLong[2] = {9, 16};
  ASSERT_EQ(eeprom.writeBytes(16, 2, tooLong, kMagic), 0);
  EXPECT_EQ(eeprom.readIdString(text), -9);
  // Word 0x7F is byte 254, far beyond the 40 bytes; such a pointer counts as no id, not as an
  // error.
  const uint8_t pastTheEnd[2] = {8, 0x7F};
  ASSERT_EQ(eeprom.writeBytes(16, 2, pastTheEnd, kMagic), 0);
  EXPECT_EQ(eeprom.readIdString(text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(eeprom.readIdString(nullptr), -1);
  // 17 bytes end in the middle of the pointer word at 16 and 17, so it can be neither read nor
  // cleared.
  blank(17);
  EXPECT_EQ(eeprom.readIdString(text), -2);
  EXPECT_EQ(eeprom.writeIdString(nullptr, kMagic), -2);
  eeprom.close();
  EXPECT_EQ(eeprom.readIdString(text), -1);
  EXPECT_EQ(eeprom.writeIdString("x", kMagic), -1);
}

TEST_F(EthEepromTest, BytesAndMac) {
  blank(64);
  uint8_t buffer[8];
  // 62 + 4 is 66, past the 64 bytes, hence -2; arguments that are wrong for any size give -1.
  EXPECT_EQ(eeprom.readBytes(62, 4, buffer), -2);
  EXPECT_EQ(eeprom.readBytes(0, 0, buffer), -1);
  EXPECT_EQ(eeprom.readBytes(-1, 2, buffer), -1);
  EXPECT_EQ(eeprom.readBytes(0, 2, nullptr), -1);
  EXPECT_EQ(eeprom.writeMac(0, 0x0000AABBCCDDEEFFull, kMagic), 0);
  // The lowest byte of the number goes first, and the seventh byte is still blank.
  EXPECT_EQ(fileHex(0, 7), "ffeeddccbbaaff");
  EXPECT_EQ(eeprom.readMac(0), 0xAABBCCDDEEFFll);
  EXPECT_EQ(eeprom.readMac(60), -2);
  // Bytes 60 to 63 end exactly at the size, which is allowed, while the 6 bytes of a MAC at 60 are
  // not.
  ASSERT_EQ(eeprom.readBytes(60, 4, buffer), 0);
  EXPECT_EQ(buffer[0], 0xFF);
  eeprom.close();
  EXPECT_EQ(eeprom.readMac(0), -1);
}

// A driver that reports a 64-byte EEPROM and refuses every transfer.
struct RefusingDriver : platform::NetControl {
  int request(int, unsigned long, ifreq& record) override {
    // Every ethtool record starts with its 32-bit command, so this can be read before the record's
    // type is known.
    uint32_t command = 0;
    std::memcpy(&command, record.ifr_data, sizeof command);
    if (command != ETHTOOL_GDRVINFO) return -EPERM;
    ethtool_drvinfo info{};
    info.eedump_len = 64;
    std::memcpy(record.ifr_data, &info, sizeof info);
    return 0;
  }
};

TEST(EthEepromDriver, RefusedTransfersGiveMinusThree) {
  // Declared before eeprom, which is built on it, so it is destroyed after it.
  RefusingDriver driver;
  QNTethEeprom eeprom(driver);
  eeprom.open("eth0");
  // With 64 bytes reported, the ranges used below all fit, so each -3 comes from the refused
  // transfer.
  ASSERT_EQ(eeprom.size(), 64);
  uint8_t buffer[4];
  char text[QNTethEeprom::kIdBufferSize];
  EXPECT_EQ(eeprom.readBytes(0, 4, buffer), -3);
  EXPECT_EQ(eeprom.writeMac(0, 1, 0), -3);
  EXPECT_EQ(eeprom.readMac(0), -3);
  EXPECT_EQ(eeprom.writeIdString("id", 0), -3);
  EXPECT_EQ(eeprom.readIdString(text), -3);
}

}  // namespace
