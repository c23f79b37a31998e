/*
 * Tests a bus wrapper that passes I2C line operations on to a target and reports them to a log,
 * and a write test that times repeated block writes over a given bus. One fake bus records single
 * line operations and leaves the byte write to the base class; another replaces the whole write to
 * collect its blocks. A stepping clock stands in for the global tick source to make the measured
 * time exact.
 */
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "QNFTlib/i2cindirect/QNFi2cWriteTest.h"
#include "QNFTlib/i2cindirect/QNTi2cDummy.h"
#include "QNFTlib/i2cindirect/QNTi2cIndirect.h"
#include "QNFTlib/i2cindirect/QNTi2cLogDummy.h"
#include "support/UnitRoot.h"

namespace {

// A bus whose device acknowledges everything: records each line operation as text.
class RecordingBus : public QNTi2cBase2 {
 public:
  void setLines(int scl, int sda) override {
    trace += "L" + std::to_string(scl) + std::to_string(sda);
  }
  int readSda(int ackPhase) override {
    trace += ackPhase ? "A" : "R";
    // On I2C a receiver acknowledges by pulling SDA low, so 0 accepts every byte; 1 is the level
    // of a released line.
    return ackPhase ? 0 : 1;
  }
  void delay() override { trace += "D"; }
  std::string trace;
};

class RecordingLog : public QNTi2cLogBase {
 public:
  void onLines(int scl, int sda) override {
    trace += "L" + std::to_string(scl) + std::to_string(sda);
  }
  // Unlike the bus trace, a reading is logged with its value, as A0 or R1.
  void onRead(int value, bool ack) override { trace += (ack ? "A" : "R") + std::to_string(value); }
  std::string trace;
};

// Keeps the blocks of every byte write; fails from write number failAt on.
class BlockCatcher : public QNTi2cBase2 {
 public:
  int write(int address, const uint8_t* bytes, int count) override {
    blocks.emplace_back(bytes, bytes + count);
    addresses.push_back(address);
    // Counted after the block is stored, so the failing write is recorded too: with failAt 2 there
    // are two blocks when the error comes back.
    return static_cast<int>(blocks.size()) >= failAt ? kI2cDataNak : 0;
  }
  void setLines(int, int) override {}
  int readSda(int) override { return 0; }
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<int> addresses;
  int failAt = 1 << 30;
};

// 10 ms per reading of the clock.
class SteppingTicks : public QNTtickSource {
 public:
  // The first reading is 0 and each one moves the clock on, so elapsed time depends only on how
  // often it is read.
  int32_t ticks() override { return now_++; }
  int64_t ticksPerSecond() override { return 100; }

 private:
  int32_t now_ = 0;
};

TEST(QNTi2cIndirect, WithoutATargetEveryAcknowledgeIsMissing) {
  QNTi2cIndirect bus;
  EXPECT_EQ(bus.readSda(1), 1);
  EXPECT_EQ(bus.readSda(0), 1);
  EXPECT_EQ(bus.missingAcks(), 1u);
  const uint8_t data[] = {1, 2};
  EXPECT_EQ(bus.write(0x50, data, 2), kI2cWriteAddrNak);
  // Only one more than before: the write gives up at the address byte and never sends the two data
  // bytes.
  EXPECT_EQ(bus.missingAcks(), 2u);
  uint8_t byte = 0;
  EXPECT_EQ(QNFi2cDummy().read(0x50, &byte, 1), kI2cReadAddrNak);
}

TEST(QNTi2cIndirect, PassesEveryLineOperationOnAndLogsIt) {
  // The same write without the wrapper gives the trace that the wrapped one must match.
  RecordingBus direct;
  const uint8_t data[] = {0xA5, 0x3C};
  ASSERT_EQ(direct.write(0x21, data, 2), 0);

  RecordingBus target;
  RecordingLog log;
  QNTi2cIndirect bus;
  EXPECT_EQ(bus.setTarget(&target), &target);
  EXPECT_EQ(bus.setLog(&log), &log);
  ASSERT_EQ(bus.write(0x21, data, 2), 0);
  EXPECT_EQ(target.trace, direct.trace);  // the wrapper is invisible to the driver
  std::string expectedLog;
  for (char c : direct.trace) {
    // Turns the bus trace into the expected log: pauses are dropped and readings get the values
    // RecordingBus returns, so LxyDA becomes LxyA0.
    if (c == 'D') continue;
    expectedLog += c;
    if (c == 'A') expectedLog += '0';
    if (c == 'R') expectedLog += '1';
  }
  // The log sees the line changes and readings, in order, without the pauses.
  std::string logged;
  for (size_t i = 0; i < log.trace.size(); ++i) logged += log.trace[i];
  EXPECT_EQ(logged, expectedLog);
  size_t pauses = 0;
  for (char c : direct.trace) pauses += c == 'D';
  EXPECT_EQ(bus.delays(), pauses);
  EXPECT_EQ(bus.missingAcks(), 0u);
}

TEST(QNTi2cIndirect, NullRestoresTheDummies) {
  RecordingBus target;
  RecordingLog log;
  QNTi2cIndirect bus;
  bus.setTarget(&target);
  bus.setLog(&log);
  EXPECT_EQ(bus.setTarget(nullptr), &QNFi2cDummy());
  EXPECT_EQ(bus.setLog(nullptr), &QNFi2cLogDummy());
  target.trace.clear();
  log.trace.clear();
  bus.setLines(0, 0);
  // RecordingBus would answer 0 here; the 1 shows that the dummy is in use.
  EXPECT_EQ(bus.readSda(1), 1);
  bus.delay();
  EXPECT_EQ(target.trace, "");
  EXPECT_EQ(log.trace, "");
}

TEST(QNFi2cWriteTest, OverAWorkingBusCountsPausesAndNoMissingAcks) {
  RecordingBus target;
  QNTi2cIndirect bus;
  bus.setTarget(&target);
  // Starts below zero so that the last check also proves it was written.
  int64_t elapsed = -1;
  EXPECT_EQ(QNFi2cWriteTest(bus, 0x3C, 16, 3, elapsed), 0);
  EXPECT_EQ(bus.missingAcks(), 0u);
  EXPECT_GT(bus.delays(), 0u);
  EXPECT_GE(elapsed, 0);
}

TEST(QNFi2cWriteTest, SendsTheSameBlockEveryRunAndStopsAtAFailure) {
  BlockCatcher first, second;
  int64_t elapsed = 0;
  EXPECT_EQ(QNFi2cWriteTest(first, 0x10, 200, 4, elapsed), 0);
  EXPECT_EQ(QNFi2cWriteTest(second, 0x10, 200, 1, elapsed), 0);
  ASSERT_EQ(first.blocks.size(), 4u);
  // Comparing with a separate bus and a single run shows that the block depends neither on the
  // number of repeats nor on earlier calls.
  for (const auto& block : first.blocks) EXPECT_EQ(block, second.blocks[0]);
  EXPECT_EQ(first.addresses, std::vector<int>(4, 0x10));
  EXPECT_EQ(first.blocks[0], QNFi2cTestBlock(200));

  BlockCatcher failing;
  failing.failAt = 2;
  EXPECT_EQ(QNFi2cWriteTest(failing, 0x10, 8, 5, elapsed), kI2cDataNak);
  // Five runs were asked for, but none follows the failed second one.
  EXPECT_EQ(failing.blocks.size(), 2u);
}

TEST(QNFi2cWriteTest, NothingForNoLengthOrNoRepeats) {
  BlockCatcher bus;
  int64_t elapsed = 1234;
  EXPECT_EQ(QNFi2cWriteTest(bus, 0x10, 0, 3, elapsed), 0);
  EXPECT_EQ(QNFi2cWriteTest(bus, 0x10, 4, 0, elapsed), 0);
  // With nothing to send, elapsed keeps its old value, so a caller must set it beforehand.
  EXPECT_EQ(elapsed, 1234);
  EXPECT_TRUE(bus.blocks.empty());
}

TEST(QNFi2cWriteTest, ElapsedTimeComesFromTheTickCounter) {
  SteppingTicks ticks;
  QNFsetTickSource(&ticks);
  BlockCatcher bus;
  int64_t elapsed = 0;
  QNFi2cWriteTest(bus, 0x10, 4, 2, elapsed);
  // The source is global and ticks lives on this stack, so it must be reset before the test
  // returns.
  QNFsetTickSource(nullptr);
  EXPECT_EQ(elapsed, 10000);  // one step of the clock between the two readings
}

// The same generator computed independently, in the signed 32-bit words it is
// described with (wrapped as two's complement).
TEST(QNFi2cWriteTest, BlockMatchesTheSigned32BitGenerator) {
  // Python integers do not overflow, so w wraps each result to 32 bits by hand. The start values
  // go to every 21st place of 55; as 21 and 55 share no factor, the 54 steps hit different places
  // and only t[34] stays 0. Four mixing rounds follow, then each output is the low byte of a new
  // difference.
  const std::string script =
      "def w(x):\n"
      "    x &= 0xFFFFFFFF\n"
      "    return x - (1 << 32) if x & 0x80000000 else x\n"
      "t = [0] * 55\n"
      "cur, prev = 1, 0\n"
      "for k in range(54):\n"
      "    t[(21 * k) % 55] = cur\n"
      "    prev, cur = cur, w(prev - cur)\n"
      "for _ in range(4):\n"
      "    for j in range(55):\n"
      "        t[j] = w(t[j] - t[(j + 31) % 55])\n"
      "a, b = 0, 31\n"
      "out = []\n"
      "for _ in range(300):\n"
      "    a = (a + 1) % 55\n"
      "    b = (b + 1) % 55\n"
      "    t[a] = w(t[a] - t[b])\n"
      "    out.append(t[a] & 0xFF)\n"
      "print(' '.join(map(str, out)))\n";
  qntest::UnitRoot root;
  root.writeFile("/tmp/gen.py", script);
  std::istringstream in(qntest::commandOutput({"python3", root.real("/tmp/gen.py")}));
  std::vector<uint8_t> expected;
  for (int v; in >> v;) expected.push_back(static_cast<uint8_t>(v));
  // If the script did not run or ended early, the test stops here instead of comparing a short
  // list.
  ASSERT_EQ(expected.size(), 300u);
  EXPECT_EQ(QNFi2cTestBlock(300), expected);
}

}  // namespace
