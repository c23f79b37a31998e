/*
 * Checks how CHmainCPLD finds the board's CPLD, chooses a variant object by the type and version
 * it reads, and hands out the link to the front panel. The tests that probe first set up the
 * simulated panel, then call probe(), and only then createFplink(), because the link depends on
 * the variant found. Before a probe, and again after each new one, fakes stand in so that the
 * pointers can be used at once. SimPanel is reached through static calls and is shared by all
 * tests here, so each configures it for itself before probing.
 */
#include <typeinfo>

#include <gtest/gtest.h>

#include "DriverTestSupport.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/drivers/Myfplink_fake.h"
#include "QNFTlib/drivers/Myfplink_hss.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x06.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x08.h"
#include "QNFTlib/drivers/MymainCPLD_0x01_0x09.h"
#include "QNFTlib/drivers/MymainCPLD_0x02_0x01.h"
#include "QNFTlib/drivers/MymainCPLD_fake.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;
using platform::SimPanelConfig;

// One type and version pair for each of the two addresses the probe looks at. The second pair
// defaults to 0xFF/0xFF, which matches no known variant.
SimPanelConfig board(uint8_t typeD000, uint8_t versionD000, uint8_t type0A00 = 0xFF,
                     uint8_t version0A00 = 0xFF) {
  SimPanelConfig c;
  c.typeAtD000 = typeD000;
  c.versionAtD000 = versionD000;
  c.typeAt0A00 = type0A00;
  c.versionAt0A00 = version0A00;
  return c;
}

TEST(Cpld, StartsWithFakesThatDoNothing) {
  CHmainCPLD cpld;
  EXPECT_EQ(cpld.port, 0);
  EXPECT_EQ(cpld.type, 0);
  EXPECT_NE(dynamic_cast<MymainCPLD_fake*>(cpld.cpld()), nullptr);
  EXPECT_NE(dynamic_cast<Myfplink_fake*>(cpld.link()), nullptr);
  // The fakes are real objects, so a caller may use the link before any probe without testing for
  // null.
  EXPECT_EQ(cpld.link()->readInputs(), 0u);
}

TEST(Cpld, ProbeTable) {
  struct Case {
    SimPanelConfig config;
    uint16_t port;
    uint8_t type, version;
    // std::type_info cannot be copied, so a reference is kept; the objects typeid refers to live
    // until the program ends.
    const std::type_info& variant;
  };
  // A known pair at 0xD000 wins even when 0x0A00 holds a known one too, as in the first row.
  // Otherwise port, type and version are taken from 0x0A00 whether or not that pair is known: 2/3
  // with 1/17 gives port 0x0A00, 1/17 and the fake. The accepted versions have a gap, since 1/10
  // and 1/16 are taken at 0xD000 but 1/11 is not.
  const Case cases[] = {
      {board(1, 9, 2, 1), 0xD000, 1, 9, typeid(MymainCPLD_0x01_0x09)},
      {board(1, 10), 0xD000, 1, 10, typeid(MymainCPLD_0x01_0x09)},
      {board(1, 16), 0xD000, 1, 16, typeid(MymainCPLD_0x01_0x09)},
      {board(1, 8), 0xD000, 1, 8, typeid(MymainCPLD_0x01_0x08)},
      {board(1, 6), 0xD000, 1, 6, typeid(MymainCPLD_0x01_0x06)},
      {board(1, 7), 0xD000, 1, 7, typeid(MymainCPLD_0x01_0x06)},
      {board(2, 1), 0xD000, 2, 1, typeid(MymainCPLD_0x02_0x01)},
      {board(2, 2), 0xD000, 2, 2, typeid(MymainCPLD_0x02_0x01)},
      {board(1, 11, 2, 2), 0x0A00, 2, 2, typeid(MymainCPLD_0x02_0x01)},
      {board(0xFF, 0xFF, 1, 6), 0x0A00, 1, 6, typeid(MymainCPLD_0x01_0x06)},
      {board(1, 11, 3, 1), 0x0A00, 3, 1, typeid(MymainCPLD_fake)},
      {board(2, 3, 1, 17), 0x0A00, 1, 17, typeid(MymainCPLD_fake)},
      {board(0xFF, 0xFF), 0x0A00, 0xFF, 0xFF, typeid(MymainCPLD_fake)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.config.typeAtD000) << "/" << int(c.config.versionAtD000) << " "
                 << int(c.config.typeAt0A00) << "/" << int(c.config.versionAt0A00));
    qntest::UnitRoot root;
    SimPanel::configure(c.config);
    CHmainCPLD cpld;
    // The result is 0 even in the rows that end with the fake, so it does not tell whether a known
    // CPLD was found.
    EXPECT_EQ(cpld.probe(), 0);
    EXPECT_EQ(cpld.port, c.port);
    EXPECT_EQ(cpld.type, c.type);
    EXPECT_EQ(cpld.version, c.version);
    // typeid gives the dynamic type only for an object expression; applied to the pointer it would
    // name the interface pointer type in each row.
    const CHCPLDinterface_r7& variant = *cpld.cpld();
    EXPECT_EQ(typeid(variant), c.variant);
    // Access to the ports is requested once per probe, also when both addresses are read.
    EXPECT_EQ(root.actions(), std::vector<std::string>{"iopl 3"});
  }
}

TEST(Cpld, OutputBitsAndWatchdogOfTheTypeTwoCpld) {
  qntest::UnitRoot root;
  SimPanel::configure(board(2, 1));
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  // Starts at 0010 0001. Setting bit 2 gives 0x25; the High call adds 4 to the bit number, so
  // clearing 1 removes 0x20 and leaves 0x05. Setting high bit 3 adds 0x80, and clearing bit 0
  // gives 0x84.
  SimPanel::setOutputs(0x21);
  cpld.cpld()->setOutputBit(2, true);
  EXPECT_EQ(SimPanel::outputs(), 0x25);
  cpld.cpld()->setOutputBitHigh(1, false);
  EXPECT_EQ(SimPanel::outputs(), 0x05);
  cpld.cpld()->setOutputBitHigh(3, true);
  cpld.cpld()->setOutputBit(0, false);
  EXPECT_EQ(SimPanel::outputs(), 0x84);
  // Both calls take bit numbers 0 to 3 only. Without that limit, 4 would spill into the upper half
  // and -1 in the High call would reach bit 3 of the lower half.
  cpld.cpld()->setOutputBit(4, true);
  cpld.cpld()->setOutputBitHigh(-1, true);
  EXPECT_EQ(SimPanel::outputs(), 0x84);
  cpld.cpld()->writeWatchdog(254);
  EXPECT_EQ(SimPanel::watchdog(), 254);
  EXPECT_EQ(SimPanel::watchdogWrites(), 1u);
}

TEST(Cpld, OtherVariantsDriveNoOutputs) {
  for (const SimPanelConfig& c : {board(1, 9), board(1, 6), board(0xFF, 0xFF)}) {
    qntest::UnitRoot root;
    SimPanel::configure(c);
    CHmainCPLD cpld;
    ASSERT_EQ(cpld.probe(), 0);
    // These variants, the fake among them, accept both calls and write nothing to the panel.
    cpld.cpld()->setOutputBit(1, true);
    cpld.cpld()->writeWatchdog(254);
    EXPECT_EQ(SimPanel::outputs(), 0);
    EXPECT_EQ(SimPanel::watchdogWrites(), 0u);
  }
}

TEST(Cpld, EveryVariantReachesThePanel) {
  for (const SimPanelConfig& c : {board(2, 1), board(1, 9), board(1, 6), board(1, 8)}) {
    SCOPED_TRACE(int(c.versionAtD000));
    qntest::UnitRoot root;
    SimPanelConfig config = c;
    config.controllerId = 0x3C;
    config.panelId = 0x07;
    SimPanel::configure(config);
    // The four bytes differ, so an exchanged byte order in any variant would show in readInputs().
    SimPanel::setInputs(0x8A12FFFE);
    CHmainCPLD cpld;
    ASSERT_EQ(cpld.probe(), 0);
    // Creating the link also identifies the panel: both ids are filled in without a call to
    // identify() here. cpld.link() returns the same object from then on.
    CHfplinkR7* link = cpld.createFplink();
    ASSERT_EQ(link, cpld.link());
    EXPECT_EQ(link->controllerId, 0x3C);
    EXPECT_EQ(link->panelId, 0x07);
    EXPECT_EQ(link->readInputs(), 0x8A12FFFEu);
    EXPECT_EQ(cpld.cpld()->writeControl(172), 0);
    EXPECT_EQ(SimPanel::controlByte(), 172);
    EXPECT_EQ(root.actions(), std::vector<std::string>{"iopl 3"});
  }
}

TEST(Cpld, MissingPanelLeavesIdentificationEmpty) {
  qntest::UnitRoot root;
  SimPanelConfig config = board(1, 6);
  // The CPLD itself still answers, so the probe succeeds and a link is created. A missing panel
  // shows as ids and inputs of 0, and as an error code only once a command is sent.
  config.faults = SimPanel::kPanelAbsent;
  SimPanel::configure(config);
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  CHfplinkR7* link = cpld.createFplink();
  EXPECT_EQ(link->controllerId, 0);
  EXPECT_EQ(link->panelId, 0);
  EXPECT_EQ(link->readInputs(), 0u);
  EXPECT_EQ(link->command8(0xAF), kI2cWriteAddrNak);
}

TEST(Cpld, LinkThatIsTheCpldIsNeverFreedTwice) {
  qntest::UnitRoot root;
  SimPanel::configure(board(1, 6));
  CHmainCPLD cpld;
  ASSERT_EQ(cpld.probe(), 0);
  CHfplinkR7* first = cpld.createFplink();
  // The two pointers have different static types and may point to different base parts of one
  // object. dynamic_cast to void* gives the start of the complete object, so equality means that
  // the link and the CPLD are the same object.
  EXPECT_EQ(dynamic_cast<void*>(first), dynamic_cast<void*>(cpld.cpld()));
  EXPECT_EQ(cpld.createFplink(), first);
  // A new probe replaces the CPLD object; the link must not point into the old one.
  ASSERT_EQ(cpld.probe(), 0);
  EXPECT_NE(dynamic_cast<Myfplink_fake*>(cpld.link()), nullptr);
  EXPECT_EQ(cpld.link()->readInputs(), 0u);
  EXPECT_NE(dynamic_cast<void*>(cpld.createFplink()), nullptr);
  // A separate link object is owned and replaced.
  SimPanel::configure(board(2, 1));
  ASSERT_EQ(cpld.probe(), 0);
  EXPECT_NE(dynamic_cast<Myfplink_fake*>(cpld.link()), nullptr);
  EXPECT_NE(dynamic_cast<Myfplink_hss*>(cpld.createFplink()), nullptr);
  // Only the type is checked, since a replacement may be allocated at the address just freed and
  // comparing pointers would prove nothing.
  EXPECT_NE(dynamic_cast<Myfplink_hss*>(cpld.createFplink()), nullptr);
}

TEST(Cpld, MasterReadOfOneByteAndBadArguments) {
  qntest::UnitRoot root;
  SimPanelConfig config = board(1, 8);
  config.panelId = 0x42;
  SimPanel::configure(config);
  // Uses the variant directly on its port, without a probe. The selector written first decides
  // what the next read returns; 0x01 selects the panel id.
  MymainCPLD_0x01_0x08 cpld(0xD000);
  const uint8_t selector = 0x01;
  EXPECT_EQ(cpld.i2cWrite(60, &selector, 1), 0);
  uint8_t reply = 0;
  EXPECT_EQ(cpld.i2cRead(60, &reply, 1), 0);
  EXPECT_EQ(reply, 0x42);
  // Addresses have seven bits, so 128 is the first one out of range. A null buffer and a count of
  // 0 are refused with the same code.
  EXPECT_EQ(cpld.i2cWrite(128, &selector, 1), kCpldI2cBadArgs);
  EXPECT_EQ(cpld.i2cRead(60, nullptr, 1), kCpldI2cBadArgs);
  EXPECT_EQ(cpld.i2cRead(60, &reply, 0), kCpldI2cBadArgs);
}

TEST(Cpld, StuckBusyBitsEndWithAnError) {
  qntest::UnitRoot root;
  // Must be in place before the first wait on a busy bit; with a clock that runs by itself each
  // wait would take its full time.
  drivertest::RacingTicks clock;
  for (const SimPanelConfig& c : {board(1, 8), board(2, 1)}) {
    SimPanelConfig config = c;
    config.faults = SimPanel::kMasterBusyStuck | SimPanel::kLinkBusyStuck;
    SimPanel::configure(config);
    CHmainCPLD cpld;
    ASSERT_EQ(cpld.probe(), 0);
    CHfplinkR7* link = cpld.createFplink();
    EXPECT_EQ(link->command8(0xAF), kCpldBusyTimeout);
    EXPECT_EQ(cpld.cpld()->writeControl(1), kCpldBusyTimeout);
    // The wait comes before the write, so after a time-out the control byte has not been touched.
    EXPECT_EQ(SimPanel::controlByte(), 0);
  }
}

TEST(Cpld, LinkBeforeProbeIsAFake) {
  CHmainCPLD cpld;
  // With no CPLD found there is nothing to build a link from; the fake stays and is returned
  // instead of null.
  CHfplinkR7* link = cpld.createFplink();
  EXPECT_EQ(link, cpld.link());
  EXPECT_NE(dynamic_cast<Myfplink_fake*>(link), nullptr);
}

}  // namespace
