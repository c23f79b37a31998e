// The parallel port on the simulated board's registers: input codes and edges, the
// overrides, every output code, Bad Quality at its threshold, unchanged outputs, the
// loopback test, and a board without a main CPLD.
#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "RecordingSink.h"
#include "app/common/MessageCodes.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/MyHWclient.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"

namespace {

using platform::SimPanel;

// The expected-message tables below list code, items and destination in the field order of
// SentMessage, whose defaulted comparison checks all three.
constexpr uint32_t k114 = ipd_core_panicDial;
constexpr uint32_t k116 = ipd_hw_ppStatus;
constexpr uint32_t k67 = ipd_hw_gpiBits;

class PortTest : public ::testing::Test {
 protected:
  // SimPanel is reached through static calls, so its registers outlive a fixture and are reset
  // before open() looks at the board. The sink is cleared last, which keeps whatever open()
  // reports out of a test's expectations.
  void SetUp() override {
    SimPanel::configure(platform::SimPanelConfig{});
    SimPanel::setParallelInputs(0);
    SimPanel::setParallelOutputs(0);
    port.open();
    sink.clear();
  }
  // A code's place in the list is its bit number, and places left out stay 0. The list may hold at
  // most eight codes, because the loop does not check the end of b.
  void codesIn(std::initializer_list<uint8_t> c) {
    uint8_t b[8] = {};
    int i = 0;
    for (uint8_t v : c) b[i++] = v;
    port.setInputFunctions(b);
  }
  void codesOut(std::initializer_list<uint8_t> c) {
    uint8_t b[8] = {};
    int i = 0;
    for (uint8_t v : c) b[i++] = v;
    port.setOutputFunctions(b);
  }

  // The order of these members counts: port is given a reference to sink, so sink has to be built
  // before it and destroyed after it.
  qntest::UnitRoot root;
  RecordingSink sink;
  HWparallelPort port{sink};
};

// A rising bit sends what its code asks for, lowest bit first, then one status with the output and
// input bytes. With codes 2, 0, 2 and 0x00 to 0x05, bits 0 and 2 each send 114 with 0, and the
// status carries {0, 5}. Code 3 sends the bit number plus one: 1 on bit 0, 4 on bit 3. A falling
// bit with code 3 gives the status alone.
TEST_F(PortTest, InputCodesSendOnRisingEdgesInBitOrder) {
  struct Case {
    std::initializer_list<uint8_t> codes;
    uint8_t before, after;
    std::vector<SentMessage> expected;
  };
  const Case cases[] = {
      {{3}, 0x00, 0x01, {{k114, {1}, 0}, {k116, {0, 1}, 0}}},
      {{3}, 0x01, 0x00, {{k116, {0, 0}, 0}}},
      {{2, 0, 2}, 0x00, 0x05, {{k114, {0}, 0}, {k114, {0}, 0}, {k116, {0, 5}, 0}}},
      {{0, 0, 0, 3}, 0x00, 0x08, {{k114, {4}, 0}, {k116, {0, 8}, 0}}},
      {{4, 5}, 0x00, 0x03, {{k116, {0, 3}, 0}}},
      {{1}, 0x00, 0x01, {{k67, {1}, 2}, {k116, {0, 1}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.before) << "->" << int(c.after));
    SimPanel::setParallelInputs(c.before);
    port.open();
    codesIn(c.codes);
    // This step makes the "before" byte the known sample. Without it the next step would have no
    // settled state to find edges against; its own messages are cleared.
    port.inputStep();
    sink.clear();
    SimPanel::setParallelInputs(c.after);
    port.inputStep();
    EXPECT_EQ(c.expected, sink.sent);
    sink.clear();
    port.inputStep();
    EXPECT_TRUE(sink.sent.empty()) << "an unchanged sample sends nothing";
  }
}

TEST_F(PortTest, TransmitOneIsSentToTheCodecOnceSet) {
  // Setting the codes sends by itself, with no inputStep(). Code 5 on bit 0 gives the word 1; code
  // 4 on bit 1 adds nothing to it.
  codesIn({5, 4});
  EXPECT_EQ((std::vector<SentMessage>{{k67, {1}, 2}}), sink.sent);
}

TEST_F(PortTest, OverrideReplacesTheInputsAndTheNibbleOverrides) {
  SimPanel::setParallelInputs(0xF0);
  port.setOverrideEnable(0, true);
  port.setOverride(0x0F);
  EXPECT_EQ("1:Parallel port input override: 00001111", sink.lines.back());
  port.inputStep();
  EXPECT_EQ(0x0Fu, port.inputByte());
  // A value above 255 does not fit the input byte and serves as the off switch; overrideValue()
  // then tells -1, which no byte can be.
  port.setOverride(300);
  EXPECT_EQ("1:Parallel port input override disabled", sink.lines.back());
  EXPECT_EQ(-1, port.overrideValue());
  // The nibble override enabled at the start is still on here. It goes off so that the byte read
  // next comes from the inputs alone.
  port.setOverrideEnable(0, false);
  port.inputStep();
  EXPECT_EQ(0xF0u, port.inputByte());
}

TEST_F(PortTest, NibbleOverrides) {
  SimPanel::setParallelInputs(0xFF);
  port.setOverrideEnable(0, true);
  // The enable call counts nibbles from 0, this one counts ports from 1. Pins are active low: ~0x5
  // ends in the bits 1010, which invert to 5 and replace the low nibble of 0xFF. The new byte is
  // there at once, without inputStep().
  port.setOverrideNibble(1, static_cast<uint8_t>(~0x5));
  EXPECT_EQ(0xF5u, port.inputByte());
  port.setOverrideEnable(1, true);
  port.setOverrideNibble(2, static_cast<uint8_t>(~0xA));
  EXPECT_EQ(0xA5u, port.inputByte());
}

TEST_F(PortTest, EveryOutputCode) {
  struct Case {
    const char* name;
    uint8_t code;
    // Brings the port into the state that the code is to show. The lambdas capture nothing, so
    // they convert to a plain function pointer.
    void (*set)(HWparallelPort&);
    uint8_t expected;
  };
  const Case cases[] = {
      {"off", 0, [](HWparallelPort&) {}, 0},
      {"on", 1, [](HWparallelPort&) {}, 1},
      {"end-to-end not connected", 2, [](HWparallelPort& p) { p.setRemoteBits(1); }, 0},
      {"end-to-end connected", 2,
       [](HWparallelPort& p) {
         p.setRemoteBits(1);
         // The remote bit alone gave 0 in the case before; it reaches the output only together
         // with the connection.
         p.setConnected();
       },
       1},
      {"connected", 3, [](HWparallelPort& p) { p.setCallState(11, 0); }, 1},
      {"receive locked", 4, [](HWparallelPort& p) { p.setReceiveLocked(true); }, 1},
      {"follow input", 5,
       [](HWparallelPort& p) {
         SimPanel::setParallelInputs(1);
         // A changed register is unknown to the port until a step samples it.
         p.inputStep();
       },
       1},
      {"disrupted", 6, [](HWparallelPort& p) { p.setCallState(12, 9); }, 1},
      {"disrupted other cause", 6, [](HWparallelPort& p) { p.setCallState(12, 3); }, 0},
      {"disrupted cleared by connect", 6,
       [](HWparallelPort& p) {
         // State 12 with cause 9 raises the disrupted output, while cause 3 does not. State 11, a
         // connection, takes it back.
         p.setCallState(12, 9);
         p.setCallState(11, 0);
       },
       0},
      {"lost packet", 7, [](HWparallelPort&) {}, 0},
      {"bad quality", 8, [](HWparallelPort&) {}, 0},
      {"unknown code", 9, [](HWparallelPort&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimPanel::setParallelInputs(0);
    SimPanel::setParallelOutputs(0);
    port.open();
    c.set(port);
    codesOut({c.code});
    EXPECT_EQ(c.expected, SimPanel::parallelOutputs());
  }
}

TEST_F(PortTest, ChangedOutputsAreLoggedWrittenAndReported) {
  // Codes on bits 0 and 2 make 0x05. The log writes bit 7 first, and the status puts the outputs
  // before the inputs.
  codesOut({1, 0, 1});
  EXPECT_EQ(0x05, SimPanel::parallelOutputs());
  EXPECT_EQ((std::vector<std::string>{"1: PP-out 00000101"}), sink.lines);
  EXPECT_EQ((std::vector<SentMessage>{{k116, {5, 0}, 0}}), sink.sent);
  sink.clear();
  codesOut({1, 0, 1});
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_TRUE(sink.sent.empty());
}

TEST_F(PortTest, SameByteInTheRegisterIsNotWritten) {
  // The register is changed behind the port's back after open(). That nothing is sent shows that
  // the new byte is compared with the register, not with a remembered 0.
  SimPanel::setParallelOutputs(0x01);
  sink.clear();
  codesOut({1});
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_TRUE(sink.sent.empty());
}

TEST_F(PortTest, LoopbackTest) {
  SimPanel::setParallelOutputs(0x42);
  SimPanel::plugLoopback(true);
  EXPECT_EQ(0, port.loopbackTest());
  EXPECT_EQ(0x42, SimPanel::parallelOutputs());
  // Bit 2 of the input is stuck at 0, so the half of the 256 patterns that has this bit set reads
  // back wrong: 128.
  SimPanel::plugLoopback(true, 0x04, 0x00);
  EXPECT_EQ(128, port.loopbackTest());
  SimPanel::plugLoopback(false);
  SimPanel::setParallelInputs(0);
  // With no plug the inputs stay 0, and only the pattern 0 matches: 255 errors.
  EXPECT_EQ(255, port.loopbackTest());
}

// Whether the board switches its input stage itself: the type byte at 0xD000 alone
// tells, whatever CPLD variant the port's probe finds.
TEST(HardwareClient, TypeTwoBoardIsTheByteAtD000) {
  struct Case {
    const char* what;
    // The versions 1, 7 and 9 vary to show that they have no say, and the last row puts type 2 at
    // the other address only.
    uint8_t typeD000, versionD000, type0A00, version0A00;
    bool typeTwo;
  };
  const Case cases[] = {
      {"type 2 at 0xD000", 2, 1, 0xFF, 0xFF, true},
      {"type 2 of an unknown version", 2, 7, 0xFF, 0xFF, true},
      {"type 1 at 0xD000", 1, 9, 0xFF, 0xFF, false},
      {"type 2 only at 0x0A00", 0xFF, 0xFF, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qntest::UnitRoot root;
    platform::SimPanelConfig board;
    board.typeAtD000 = c.typeD000;
    board.versionAtD000 = c.versionD000;
    board.typeAt0A00 = c.type0A00;
    board.versionAt0A00 = c.version0A00;
    SimPanel::configure(board);
    MyHWclient client(nullptr, nullptr);
    EXPECT_EQ(c.typeTwo, client.cpldType2());
  }
}

TEST(PortWithoutCpld, RefusesEveryPortFunction) {
  qntest::UnitRoot root;
  platform::SimPanelConfig none;
  none.typeAtD000 = 0xFF;
  none.versionAtD000 = 0xFF;
  SimPanel::configure(none);
  RecordingSink sink;
  HWparallelPort port(sink);
  port.open();
  EXPECT_FALSE(port.available());
  EXPECT_EQ((std::vector<std::string>{"3:Parallel port disabled: no main CPLD found"}), sink.lines);
  uint8_t on[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  port.setOutputFunctions(on);
  EXPECT_FALSE(port.computeOutputs());
  // Here 0 is no passed check: it is the same number that a good plug gives, so only available()
  // tells the two apart.
  EXPECT_EQ(0, port.loopbackTest());
  port.close();
  // Looking after close() covers the closing as well: no recorded action may be a port write.
  for (const std::string& line : root.actions())
    EXPECT_EQ(std::string::npos, line.find("outb")) << line;
}

}  // namespace

namespace {

// Reports of message 34 (after its code): skipped, lost, buffered, dropped, concealed,
// frames, aux, minimum buffered.
void report(HWparallelPort& port, int32_t frames, int32_t lost, int64_t now) {
  QNTudpcommMsg msg(0, 64);
  // The position gives each word its meaning: lost is the second, frames the sixth.
  for (int32_t v : {0, lost, 0, 0, 0, frames, 0, 0}) msg.putI32(v);
  msg.setLength(msg.length());
  port.onQuality(msg, now);
}

TEST_F(PortTest, BadQualityAtTheThresholdAndJustAbove) {
  struct Case {
    int32_t lost;
    uint8_t expected;
  };
  for (const Case c : {Case{30, 0}, Case{31, 1}}) {
    SCOPED_TRACE(c.lost);
    SimPanel::setParallelOutputs(0);
    port.open();
    codesOut({8, 7});
    port.setBadThreshold(10);
    // The counters are cumulative, so this first report is only the base for the next one. From
    // it, 100 frames with 30 lost make 30 %, still good at a threshold of 10, and 31 % is bad. Bit
    // 1 has code 7 and is on in both cases because packets were lost.
    report(port, 0, 0, 1'000'000);
    report(port, 100, c.lost, 2'000'000);
    EXPECT_EQ(c.lost, port.lossPercent());
    EXPECT_EQ(c.expected | 0x02, SimPanel::parallelOutputs());
  }
}

TEST_F(PortTest, RefusedStatisticsChangeNothing) {
  codesOut({7});
  report(port, 0, 0, 1'000'000);
  report(port, 100, 5, 2'000'000);
  ASSERT_EQ(1, port.lostPacket());
  // The difference would be -50 frames. The whole report is left out, so the 5 % of the second
  // report and its lost-packet state remain.
  report(port, 50, 50, 3'000'000);  // fewer frames than before: refused
  EXPECT_EQ(1, port.lostPacket());
  EXPECT_EQ(5, port.lossPercent());
}

}  // namespace
