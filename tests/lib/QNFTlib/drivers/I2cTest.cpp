/*
 * Runs the bit-banged I2C master against a simulated bus with a scripted device on it. The master
 * moves the lines through TestBus, which counts each change and passes it to SimI2cBus; the bus
 * turns the line changes into calls on TestSlave, and acknowledges and data come back through
 * readSda. The fixture builds this chain anew for each test, so counters and recorded bytes start
 * from zero.
 */
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/drivers/QNTi2cBase2.h"
#include "platform/portio/sim/SimI2cBus.h"

namespace {

// A device at address 0x50 that stores what it is sent and answers reads from a
// script; it refuses the data byte at position nakAt.
class TestSlave : public platform::SimI2cSlave {
 public:
  bool start(int address, bool read) override {
    // Rebuilds the address byte as it goes over the bus: 0x50 gives 0xA0 for a write and 0xA1 for
    // a read. It is recorded before the answer, so refused addresses appear as well.
    starts.push_back(address * 2 + read);
    return address == 0x50;
  }
  bool writeByte(uint8_t b) override {
    // A refused byte is not stored, so the position stays at nakAt and a further byte would be
    // refused too. -1 matches no position.
    if (static_cast<int>(written.size()) == nakAt) return false;
    written.push_back(b);
    return true;
  }
  // next runs on across separate reads and wraps around the script, so replies must not be empty.
  uint8_t readByte() override { return replies[next++ % replies.size()]; }
  void stop() override { ++stops; }

  std::vector<int> starts;
  std::vector<uint8_t> written;
  std::vector<uint8_t> replies = {0xA5, 0x3C, 0x01};
  size_t next = 0;
  int nakAt = -1;
  int stops = 0;
};

// A bit-banged master on the simulated bus, counting its line changes.
class TestBus : public QNTi2cBase2 {
 public:
  explicit TestBus(platform::SimI2cBus& bus) : bus_(bus) {}
  void setLines(int scl, int sda) override {
    ++lineChanges;
    bus_.setLines(scl, sda);
  }
  int readSda(int) override { return bus_.sda(); }
  int lineChanges = 0;

 private:
  platform::SimI2cBus& bus_;
};

// The members refer to one another, and the order of declaration is the order of construction:
// slave, then bus, then master.
struct I2cBus : ::testing::Test {
  TestSlave slave;
  platform::SimI2cBus bus{slave};
  TestBus master{bus};
};

TEST_F(I2cBus, WriteSendsAddressAndBytesInOrder) {
  const uint8_t bytes[] = {0x10, 0xAF, 0x00, 0xFF};
  EXPECT_EQ(master.write(0x50, bytes, 4), 0);
  EXPECT_EQ(slave.starts, std::vector<int>{0xA0});
  EXPECT_EQ(slave.written, std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_EQ(slave.stops, 1);
  // Both lines high is the idle state that a stop leaves behind.
  EXPECT_EQ(bus.scl(), 1);
  EXPECT_EQ(bus.sda(), 1);
}

TEST_F(I2cBus, AbsentDeviceIsReportedPerDirection) {
  const uint8_t byte = 1;
  uint8_t buffer[2] = {};
  EXPECT_EQ(master.write(0x51, &byte, 1), kI2cWriteAddrNak);
  EXPECT_EQ(master.read(0x51, buffer, 2), kI2cReadAddrNak);
  EXPECT_EQ(slave.starts, (std::vector<int>{0xA2, 0xA3}));
  EXPECT_TRUE(slave.written.empty());
  // Each failure ends with a stop: the bus is idle again.
  EXPECT_EQ(bus.sda(), 1);
  EXPECT_EQ(master.write(0x50, &byte, 1), 0);
  EXPECT_EQ(slave.written, std::vector<uint8_t>{1});
}

TEST_F(I2cBus, RefusedDataByteStopsTheWrite) {
  // Positions count from 0: bytes 1 and 2 are stored and 3 is refused.
  slave.nakAt = 2;
  const uint8_t bytes[] = {1, 2, 3, 4};
  EXPECT_EQ(master.write(0x50, bytes, 4), kI2cDataNak);
  EXPECT_EQ(slave.written, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(bus.sda(), 1);
}

TEST_F(I2cBus, ReadTakesBytesAndEndsWithoutAcknowledge) {
  uint8_t one = 0;
  EXPECT_EQ(master.read(0x50, &one, 1), 0);
  EXPECT_EQ(one, 0xA5);
  EXPECT_EQ(slave.next, 1u);  // a not-acknowledged byte asks the device for no more
  uint8_t three[3] = {};
  EXPECT_EQ(master.read(0x50, three, 3), 0);
  EXPECT_EQ(three[0], 0x3C);
  EXPECT_EQ(three[1], 0x01);
  // The script goes on where the first read left off, with 3C and 01, and then wraps to A5. next
  // at 4 shows that no byte beyond the four requested was fetched.
  EXPECT_EQ(three[2], 0xA5);
  EXPECT_EQ(slave.next, 4u);
  EXPECT_EQ(slave.starts, (std::vector<int>{0xA1, 0xA1}));
}

TEST_F(I2cBus, BadArgumentsLeaveTheLinesAlone) {
  uint8_t buffer[1] = {};
  struct Case {
    int address;
    uint8_t* buffer;
    int count;
  };
  for (const Case& c :
       {Case{128, buffer, 1}, Case{-1, buffer, 1}, Case{0x50, nullptr, 1}, Case{0x50, buffer, 0}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(master.write(c.address, c.buffer, c.count), kI2cBadArgs);
    EXPECT_EQ(master.read(c.address, c.buffer, c.count), kI2cBadArgs);
  }
  // The arguments are checked before the start condition, so a bad call does not disturb the bus
  // at all.
  EXPECT_EQ(master.lineChanges, 0);
}

TEST_F(I2cBus, WriteReadSkipsTheReadAfterAFailedWrite) {
  const uint8_t selector = 0;
  uint8_t reply = 0;
  EXPECT_EQ(master.writeRead(0x51, &selector, 1, &reply, 1), kI2cWriteAddrNak);
  // Only the write address was sent; a read attempted after the failure would have added 0xA3.
  EXPECT_EQ(slave.starts, std::vector<int>{0xA2});
  EXPECT_EQ(master.writeRead(0x50, &selector, 1, &reply, 1), 0);
  EXPECT_EQ(reply, 0xA5);
  EXPECT_EQ(slave.starts, (std::vector<int>{0xA2, 0xA0, 0xA1}));
}

TEST_F(I2cBus, BusCheckFindsHeldLines) {
  EXPECT_EQ(master.checkBus(), 0);
  bus.setFault(platform::SimI2cBus::Fault::sdaHeldLow);
  EXPECT_EQ(master.checkBus(), kI2cSdaHeldLow);
  // A line held low reads as an acknowledge, though no device saw a start: hence the check.
  const uint8_t byte = 1;
  EXPECT_EQ(master.write(0x50, &byte, 1), 0);
  EXPECT_TRUE(slave.starts.empty());
  bus.setFault(platform::SimI2cBus::Fault::sdaStuckHigh);
  EXPECT_EQ(master.checkBus(), kI2cSdaCannotGoLow);
  // A line that cannot go low reads as a missing acknowledge, so here the write fails at the
  // address.
  EXPECT_EQ(master.write(0x50, &byte, 1), kI2cWriteAddrNak);
}

}  // namespace
