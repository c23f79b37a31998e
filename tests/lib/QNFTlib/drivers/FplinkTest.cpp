/*
 * Checks what the front-panel links put on the wire and how they put input words together, for the
 * register link, the I2C link and the fake. LinkRegisters takes the place of the ports beneath
 * Myfplink_hss, while RecordingI2cLink replaces the transfers beneath CHfplink_i2c_base, so the
 * real encoding code runs in both cases. Both links share one byte order: 16-bit commands go out
 * low byte first, 32-bit words high byte first.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/CHfplink_i2c_base.h"
#include "QNFTlib/drivers/Myfplink_fake.h"
#include "QNFTlib/drivers/Myfplink_hss.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/UnitRoot.h"

namespace {

using drivertest::LinkByte;

// Stands in for the CPLD's link registers and records what is written to them.
class LinkRegisters : public platform::SimPortDevice {
 public:
  // Claims 16 ports from 0xD000 in the shared simulated port space. The destructor has to detach
  // again, or later port accesses would reach a dead object.
  LinkRegisters() { platform::simPortIO().attach(0xD000, 16, *this); }
  ~LinkRegisters() override { platform::simPortIO().detach(*this); }
  uint8_t read(uint16_t port) override {
    // Offset 4 is the status register with the busy bit. The others answer 0x40 plus their offset,
    // so a value tells which register was read: 0xD007 gives 0x47.
    if (port == 0xD004) return status;
    return static_cast<uint8_t>(port - 0xD000 + 0x40);
  }
  void write(uint16_t port, uint8_t value) override { writes.emplace_back(port - 0xD000, value); }
  uint8_t status = 0;
  std::vector<std::pair<int, uint8_t>> writes;
};

// The I2C link with its transactions recorded instead of sent.
class RecordingI2cLink : public CHfplink_i2c_base {
 public:
  // Copies the bytes, because the caller's buffer need not outlive the call.
  int write(int address, const uint8_t* bytes, int count) override {
    writes.push_back({address, std::vector<uint8_t>(bytes, bytes + count)});
    return 0;
  }
  int read(int, uint8_t* buffer, int count) override {
    // Each read starts again at 0x3D and counts up, so the place of every byte in a longer read
    // can be recognised.
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(0x3D + i);
    return 0;
  }
  void setLines(int, int) override {}
  int readSda(int) override { return 1; }
  uint32_t readInputs() override { return readInputsOverI2c(); }
  struct Transfer {
    int address;
    std::vector<uint8_t> bytes;
  };
  std::vector<Transfer> writes;
};

TEST(Fplink, WordsGoOutInTheirByteOrderOnTheRegisterLink) {
  qntest::UnitRoot root;
  LinkRegisters regs;
  Myfplink_hss link(0xD000);
  EXPECT_EQ(link.command16(0xF0D5), 0);
  EXPECT_EQ(link.command32(0x11223344), 0);
  EXPECT_EQ(link.data32(0x11223344), 0);
  EXPECT_EQ(link.data8(0x7E), 0);
  // Commands go to register 6 and data to register 5. 0xF0D5 leaves as D5, F0, but 0x11223344 as
  // 11, 22, 33, 44.
  const std::vector<std::pair<int, uint8_t>> expected = {{6, 0xD5}, {6, 0xF0}, {6, 0x11}, {6, 0x22},
                                                         {6, 0x33}, {6, 0x44}, {5, 0x11}, {5, 0x22},
                                                         {5, 0x33}, {5, 0x44}, {5, 0x7E}};
  EXPECT_EQ(regs.writes, expected);
  // The link does not ask for port access itself; in the CPLD tests that request comes from the
  // probe.
  EXPECT_TRUE(root.actions().empty());
}

TEST(Fplink, RegisterLinkIdentifiesAndReadsTheInputWord) {
  qntest::UnitRoot root;
  LinkRegisters regs;
  Myfplink_hss link(0xD000);
  // identify() writes 1 to register 4, takes the controller id from register 5 and the panel id
  // from register 6, and returns the panel id.
  EXPECT_EQ(link.identify(), 0x46);
  EXPECT_EQ(link.controllerId, 0x45);
  EXPECT_EQ(link.panelId, 0x46);
  EXPECT_EQ(regs.writes, (std::vector<std::pair<int, uint8_t>>{{4, 1}}));
  // Registers 7 to 10 read 0x47 .. 0x4A here, the least significant at 7.
  EXPECT_EQ(link.readInputs(), 0x4A494847u);
  EXPECT_EQ(link.i2cWrite(60, nullptr, 0), kFplinkNoI2c);
}

TEST(Fplink, StuckBusyBitEndsWithAnErrorAndWritesNothing) {
  qntest::UnitRoot root;
  drivertest::RacingTicks clock;
  LinkRegisters regs;
  regs.status = 0x80;
  Myfplink_hss link(0xD000);
  EXPECT_EQ(link.command8(0xAF), kCpldBusyTimeout);
  // The busy bit is checked before the first byte, so a blocked 32-bit word leaves no part of
  // itself behind.
  EXPECT_EQ(link.data32(0x01020304), kCpldBusyTimeout);
  EXPECT_TRUE(regs.writes.empty());
  regs.status = 0x7F;  // only bit 7 means busy
  EXPECT_EQ(link.command8(0xAF), 0);
  EXPECT_EQ(regs.writes.size(), 1u);
}

TEST(Fplink, I2cLinkLeadsEveryTransferWithItsSelector) {
  RecordingI2cLink link;
  EXPECT_EQ(link.command8(0xAF), 0);
  EXPECT_EQ(link.command16(0xF0D5), 0);
  EXPECT_EQ(link.command32(0x11223344), 0);
  EXPECT_EQ(link.data8(0x5A), 0);
  EXPECT_EQ(link.data32(0x11223344), 0);
  const uint8_t raw[] = {9, 8};
  EXPECT_EQ(link.i2cWrite(0x21, raw, 2), 0);
  // 0x10 leads commands and 0x20 leads data, and each word travels in a single transfer with one
  // selector. A raw i2cWrite gets no selector and keeps the caller's address, so only the last
  // entry goes to 0x21 instead of 60.
  const std::vector<std::vector<uint8_t>> expected = {{0x10, 0xAF},
                                                      {0x10, 0xD5, 0xF0},
                                                      {0x10, 0x11, 0x22, 0x33, 0x44},
                                                      {0x20, 0x5A},
                                                      {0x20, 0x11, 0x22, 0x33, 0x44},
                                                      {9, 8}};
  ASSERT_EQ(link.writes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(link.writes[i].address, i + 1 < expected.size() ? 60 : 0x21);
    EXPECT_EQ(link.writes[i].bytes, expected[i]);
  }
}

TEST(Fplink, I2cLinkIdentifiesAndReadsInputsLeastSignificantFirst) {
  RecordingI2cLink link;
  // Both ids read as 0x3D here since every read starts at that value; the selectors checked below,
  // 0x00 and 0x01, are what tell the two requests apart.
  EXPECT_EQ(link.identify(), 0x3D);
  EXPECT_EQ(link.controllerId, 0x3D);
  ASSERT_EQ(link.writes.size(), 2u);
  EXPECT_EQ(link.writes[0].bytes, std::vector<uint8_t>{0x00});
  EXPECT_EQ(link.writes[1].bytes, std::vector<uint8_t>{0x01});
  // The bytes arrive as 3D, 3E, 3F, 40 and the first one is the lowest, after selector 0x40 has
  // been written.
  EXPECT_EQ(link.readInputs(), 0x403F3E3Du);
  EXPECT_EQ(link.writes.back().bytes, std::vector<uint8_t>{0x40});
}

TEST(Fplink, FakeLinkDoesNothing) {
  Myfplink_fake link;
  EXPECT_EQ(link.readInputs(), 0u);
  // Commands on the fake report success, but a raw I2C transfer is an error even here.
  EXPECT_EQ(link.i2cWrite(60, nullptr, 0), kFplinkNoI2c);
  EXPECT_EQ(link.command32(0x11223344), 0);
  EXPECT_EQ(link.identify(), 0);
  EXPECT_EQ(link.controllerId, 0);
}

}  // namespace
