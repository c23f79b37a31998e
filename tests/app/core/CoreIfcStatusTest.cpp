// The built core given the network configurator's interface report (message 38).
#include <string>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::quiet;
using qntest::send;
using qntest::setStreamingInterface;
using qntest::u32;

constexpr int kUI = 3;
constexpr int kStorage = 4;
constexpr int kNetkeeper = 9;

std::string record(uint32_t address, uint8_t configured, uint8_t present) {
  return qntest::interfaceRecord(address, configured, present);
}

// Report 38 is relayed to the others, and message 45 with value 0 follows when the streaming
// interface lacks either flag, configured or present.
TEST(CoreIfcStatus, StreamingInterfaceDownAlsoTellsTheUnitIsUnregistered) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto storage = unit.attach(kStorage);
  auto netkeeper = unit.attach(kNetkeeper);
  auto ui = unit.attach(kUI);
  setStreamingInterface(*storage, 1);
  // Emptying the queues keeps greetings and the variable update from being read as answers to the
  // first report.
  for (auto* client : {storage.get(), netkeeper.get(), ui.get()}) {
    while (!quiet(*client, 150)) {}
  }
  struct Case {
    uint8_t configured;
    uint8_t present;
    bool down;
  };
  const Case cases[] = {{1, 1, false}, {0, 1, true}, {1, 0, true}, {0, 0, true}};
  for (const Case& c : cases) {
    // The trace shows both flags as digits: 11, 1, 10 and 0 for the four cases.
    SCOPED_TRACE(c.configured * 10 + c.present);
    // Record 1 is the streaming interface. Record 0 is down in every case, yet {1, 1} must bring
    // no message 45.
    const std::string report = u32(38) + record(0xC0A80005u, 0, 0) +
                               record(0x0A000005u, c.configured, c.present) + record(0, 0, 0) +
                               record(0, 0, 0);
    // A record has five 4-byte words and three flag bytes, 23 in all, so the report is 96 bytes
    // long.
    ASSERT_EQ(4u + 4 * 23, report.size());
    ASSERT_EQ(0, send(*netkeeper, 0, report));
    EXPECT_EQ(report, nextMessage(*ui));
    EXPECT_EQ(report, nextMessage(*storage));
    if (c.down) {
      EXPECT_EQ(u32(45) + u32(0), nextMessage(*ui));
      EXPECT_EQ(u32(45) + u32(0), nextMessage(*storage));
    }
    EXPECT_TRUE(quiet(*ui));
    EXPECT_TRUE(quiet(*netkeeper));
  }
  // Another interface down does not matter while the streaming one is up.
  setStreamingInterface(*storage, 0);
  while (!quiet(*ui, 150)) {}
  // Now the roles are swapped: record 0 is streaming and up, record 1 is down.
  const std::string report = u32(38) + record(0xC0A80005u, 1, 1) + record(0x0A000005u, 0, 0) +
                             record(0, 0, 0) + record(0, 0, 0);
  ASSERT_EQ(0, send(*netkeeper, 0, report));
  EXPECT_EQ(report, nextMessage(*ui));
  EXPECT_TRUE(quiet(*ui));
}

}  // namespace
