// The call engine's core-message table, driven in the process: each code to its event
// and data, the log line before or after it, the codes that are ignored, message 15's
// items and the transport switch.
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/IPClogger.h"
#include "app/telephony/frame/MyTelephony.h"
#include "app/telephony/frame/MyUdpClient.h"
#include "app/telephony/handler/EventData.h"
#include "app/telephony/handler/HandlerEvents.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

using qntest::u32;

// Copies the two bytes in host order, so 9000 (0x2328) becomes 28 23 on a little-endian machine.
// The engine runs in this process and reads the same order.
std::string u16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// Builds one item of message 15. The type letter is widened to a 32-bit value, so id and type take
// 8 bytes and item(17, 'u', u32(0)) is 12 bytes long.
std::string item(uint32_t id, char type, const std::string& value) {
  return u32(id) + u32(type) + value;
}

struct Seen {
  int event;
  std::string data;
  std::string lineBefore;  // the logger's last line when the event came
};

// Stands in for the handler side of the engine: each override records its input and returns
// without calling the base class, so no state machine runs and a test sees just what the table
// handed on.
class RecordingHost : public MyTelephony {
 public:
  using MyTelephony::MyTelephony;
  int handleEvent(int event, EventData& in) override {
    // The explicit length keeps NUL bytes inside the data. The logger is read here, during the
    // call, because that is what tells a line written before the event from one written after it.
    seen.push_back({event, std::string(reinterpret_cast<const char*>(in.bytes()), in.length()),
                    std::string(log().lastLine().cstr())});
    return 0;
  }
  int onPeerMessage(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                    uint16_t localPort) override {
    // One comparable text per datagram, such as "RVCPdata|167772163:9000/9001": data, source
    // address as a decimal number, source port, local port.
    peer.push_back(std::string(reinterpret_cast<const char*>(data), length) + "|" +
                   std::to_string(ip) + ":" + std::to_string(port) + "/" +
                   std::to_string(localPort));
    // 0 claims the datagram and ends its way here; -1 lets the client offer it to onServerMessage
    // next.
    return takePeer ? 0 : -1;
  }
  int onServerMessage(const uint8_t* data, int length, uint32_t ip, uint16_t port) override {
    server.push_back(std::string(reinterpret_cast<const char*>(data), length) + "|" +
                     std::to_string(ip) + ":" + std::to_string(port));
    return 0;
  }
  std::vector<Seen> seen;
  std::vector<std::string> peer;
  std::vector<std::string> server;
  bool takePeer = false;
};

// The logger's last line without its stamp and channel.
std::string textOf(const QNTstr& line) {
  std::string s(line.cstr());
  while (!s.empty() && s.back() == '\n') s.pop_back();
  // Cuts at the first ": " and no further, so a message text with its own colon survives. Apply it
  // once per line: a second pass would turn "Telephony: startup and reset" into "startup and
  // reset".
  const size_t colon = s.find(": ");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

// One host for the suite: its construction tries the log link once.
struct Frame {
  // Members are constructed in the order they are declared: host takes log and link, and client
  // takes host and log, so each must stay below what it uses.
  IPClogger log{"Telephony"};
  TelephonyLoggerClient link;
  RecordingHost host{log, link};
  MyUdpClient client{host, log};
};

// The tests share one Frame, so whatever a message changes in it lasts into the next test unless
// SetUp puts it back. The events need no reset there, as feed() clears them itself.
class MessageTable : public qntest::SuiteFrameTest<Frame> {
 protected:
  void SetUp() override {
    // A message 15 in an earlier test can leave 3 here, and the test of skipped items expects to
    // find 0.
    streamIfc = 0;
    lastLocalPort = 0;
    host.peer.clear();
    host.server.clear();
    host.takePeer = false;
  }
  // Feeds one payload and returns what the handler saw.
  std::vector<Seen> feed(const std::string& payload) {
    // The result then holds the events of this payload alone. The lists peer and server are not
    // cleared, so they add up over several feeds within a test.
    host.seen.clear();
    log.setLogMode(0);
    // Writes "-" as a marker line. If the last line still reads "-" at the event or afterwards,
    // the message had logged nothing up to then.
    log << QNmLock << "-" << QNmEnd;
    QNTudpcommMsg msg(8, 4000);
    msg.putBlock(payload.data(), static_cast<int>(payload.size()));
    // A direct call without a socket: the events it raises are in host.seen when it returns, so no
    // waiting is needed.
    client.handleMessage(msg);
    return host.seen;
  }
  std::string lastLine() { return textOf(log.lastLine()); }

  // These references are bound while the fixture is constructed, so the shared frame must exist
  // before then.
  IPClogger& log = frame->log;
  RecordingHost& host = frame->host;
  MyUdpClient& client = frame->client;
};

TEST_F(MessageTable, EachCodeGivesItsEventDataAndLogLine) {
  struct Case {
    std::string payload;
    int event;
    std::string data;
    std::string before;  // "-": no line before
    std::string after;   // the last line afterwards
  };
  const std::string ipPort = u32(0x0A000001) + u16(5004);
  std::string nine;
  // Nine different values, 11 to 99, make 36 bytes in which a lost or swapped value would show.
  for (uint32_t i = 1; i <= 9; ++i) nine += u32(i * 11);
  // Texts with inner NULs carry their length, since a plain literal would end at the first one:
  // "studio", "grp" and their two NULs make 11. Some rows check what is dropped: code 77 hands on
  // no data although six bytes came with it, and code 87 leaves out the trailing "zz". Where
  // before is "-" but after is not, as for code 47, the event is handed on first and logged
  // second.
  const std::vector<Case> cases = {
      {u32(19), 69, "", "-", "-"},
      {u32(21), 58, "", "Push failed ! ", "Push failed ! "},
      {u32(24) + u32(0x7F000001), 64, u32(0x7F000001), "-", "-"},
      {u32(34) + nine, 79, nine, "-", "-"},
      {u32(47) + u32(5), 80, u32(5), "-", "STARTUP MESSAGE for other side "},
      {u32(64) + "ab", 77, "ab", "Received Ethernet status update: new register",
       "Received Ethernet status update: new register"},
      {u32(72) + ipPort, 56, ipPort, "-", "-"},
      {u32(73) + std::string("studio\0grp\0", 11), 57, std::string("studio\0grp\0", 11),
       "Connect to studio", "Connect to studio"},
      {u32(74), 58, "", "-", "Disconnect"},
      {u32(75), 59, "", "-", "External timeout"},
      {u32(76), 50, "", "-", "Telephony: startup and reset"},
      {u32(77) + ipPort, 65, "", "-", "User accept"},
      {u32(78), 66, "", "-", "User reject"},
      {u32(79) + std::string("alice\0home\0", 11), 60, std::string("alice\0home\0", 11), "-", "-"},
      {u32(80) + "unit7", 52, "unit7", "-", "Registering! (unit7, 5)"},
      {u32(81) + "s", 53, "s", "-", "-"},
      {u32(82) + "g", 61, "g", "-", "-"},
      {u32(83) + "p", 62, "p", "-", "-"},
      {u32(84) + "n", 63, "n", "-", "-"},
      {u32(85), 81, "", "-", "-"},
      {u32(86) + ipPort, 51, ipPort, "-", "-"},
      {u32(87) + ipPort + "zz", 67, ipPort, "-", "-"},
      {u32(88) + std::string("bob\0work\0", 9), 78, std::string("bob\0work\0", 9), "-",
       "Telephony: deleting name bob@work"},
      {u32(89) + u32(77), 68, u32(77), "-", "-"},
      {u32(90) + "h", 71, "h", "-", "-"},
      {u32(91) + "i", 72, "i", "-", "-"},
      {u32(92), 73, "", "-", "-"},
      {u32(93), 74, "", "-", "-"},
      {u32(94) + "q", 70, "q", "-", "Group list query received"},
      {u32(95) + "G711", 76, "G711", "-", "Codec names received (4, G711)"},
      {u32(96) + "b", 55, "b", "-", "-"},
      {u32(97) + "xyz", 54, "xyz", "Received a buddylist of length=3",
       "Received a buddylist of length=3"},
      {u32(98), 82, "", "-", "-"},
      {u32(99) + u32(1), 83, u32(1), "-", "-"},
      {u32(101) + u32(30), 85, u32(30), "-", "-"},
      {u32(103) + "rs", 87, "rs", "-", "-"},
      {u32(106) + "list", 92, "list", "-", "-"},
      // Missing items leave their values 0.
      {u32(24), 64, u32(0), "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qntest::readU32(c.payload));
    const std::vector<Seen> seen = feed(c.payload);
    // Must be an ASSERT, because seen[0] is read below. A failure ends the whole test, so later
    // rows are not tried.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(c.event, seen[0].event);
    EXPECT_EQ(c.data, seen[0].data);
    EXPECT_EQ(c.before, textOf(QNTstr(seen[0].lineBefore.c_str())));
    EXPECT_EQ(c.after, lastLine());
  }
}

TEST_F(MessageTable, CodesOutsideTheRangeOrWithoutARowAreIgnored) {
  // The numbers lie below, between and above the table's codes. 0xFFFFFFFF would be -1 if the code
  // were taken as signed.
  for (uint32_t code : {0u, 1u, 14u, 16u, 17u, 20u, 102u, 104u, 105u, 107u, 125u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    // Two values follow the code, so the message is not ignored merely for being empty.
    EXPECT_TRUE(feed(u32(code) + u32(1) + u32(2)).empty());
    EXPECT_EQ("-", lastLine());
  }
  // Two bytes are too few for even the 32-bit code.
  EXPECT_TRUE(feed("ab").empty());
}

TEST_F(MessageTable, SysvarItemsSetTheInterfaceListenPortAndAutoAnswer) {
  // Five items in one message, but two events: only the listen port (29) and auto answer (17)
  // raise one. Item 30 carries its own length, 2, which must be stepped over exactly for the item
  // after it to be found.
  const std::vector<Seen> seen =
      feed(u32(15) + item(2, 's', std::string("dev\0", 4)) + item(28, 'l', u32(3)) +
           item(29, 'l', u32(9000)) + item(30, 'b', u32(2) + "xy") + item(17, 'u', u32(0)));
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(3, streamIfc);
  EXPECT_EQ(51, seen[0].event);
  // Address 0 and the port, the same six-byte form that code 86 hands on with event 51.
  EXPECT_EQ(u32(0) + u16(9000), seen[0].data);
  EXPECT_EQ("ListenPort=9000", textOf(QNTstr(seen[0].lineBefore.c_str())));
  // Value 0 gives event 74, as code 93 does; value 1 gives 73, as code 92 does.
  EXPECT_EQ(74, seen[1].event);
  EXPECT_EQ("Autoanswer=0", lastLine());
  EXPECT_EQ(73, feed(u32(15) + item(17, 'u', u32(1)))[0].event);

  // Then a direct call switches the transport.
  const std::vector<Seen> call = feed(u32(72) + u32(0x0A000002) + u16(7000));
  // In the table test code 72 gives event 56 alone. After these items a second event, 88, follows
  // it.
  ASSERT_EQ(2u, call.size());
  EXPECT_EQ(56, call[0].event);
  EXPECT_EQ(88, call[1].event);
  EXPECT_EQ(u32(3), call[1].data);
  EXPECT_EQ("Setting transport to ftcp", lastLine());
}

TEST_F(MessageTable, SysvarItemsOfAnotherTypeAreSkippedAndBadItemsEndTheMessage) {
  EXPECT_TRUE(
      feed(u32(15) + item(29, 'u', u32(9000)) + item(28, 's', std::string("3\0", 2))).empty());
  // An item with a known id but another type letter is passed over silently, without the line that
  // a malformed item causes.
  EXPECT_EQ("-", lastLine());
  EXPECT_EQ(0, streamIfc);
  struct Case {
    std::string items;
    int events;
  };
  // Events counts what was raised before the bad item. In the first row the item with type 'x'
  // ends the message, so the second item 17 is not reached and one event remains. In the third row
  // 0xFFFFFFF0 is -16 as a signed length.
  const std::vector<Case> cases = {
      {item(17, 'u', u32(1)) + item(5, 'x', u32(1)) + item(17, 'u', u32(0)), 1},  // unknown type
      {item(28, 'l', u32(3)) + item(30, 'b', u32(100) + "xy"), 0},  // block past the end
      {item(30, 'b', u32(0xFFFFFFF0)), 0},                          // negative length
      {item(2, 's', "no-nul"), 0},                                  // text past the end
      {item(17, 'u', "ab"), 0},                                     // value cut short
      {u32(17), 0},                                                 // no type
  };
  for (const Case& c : cases) {
    // The sizes are 36, 26, 12, 14, 10 and 4 bytes, all different, so the number identifies the
    // failing row.
    SCOPED_TRACE(c.items.size());
    EXPECT_EQ(static_cast<size_t>(c.events), feed(u32(15) + c.items).size());
    EXPECT_EQ("Bad variable update message!", lastLine());
  }
  EXPECT_EQ(3, streamIfc);  // items before a bad one have taken effect
}

TEST_F(MessageTable, InterfaceEventsCountOnlyOnTheStreamInterface) {
  streamIfc = 3;
  // Right first value, wrong interface; the next line has the right interface and a wrong first
  // value. Both must match, as in 2 and 3 further down.
  EXPECT_TRUE(feed(u32(37) + u32(2) + u32(1)).empty());
  EXPECT_TRUE(feed(u32(37) + u32(1) + u32(3)).empty());
  EXPECT_EQ("-", lastLine());
  const std::vector<Seen> seen = feed(u32(37) + u32(2) + u32(3));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(91, seen[0].event);
  EXPECT_EQ("-", textOf(QNTstr(seen[0].lineBefore.c_str())));
  EXPECT_EQ("Enabling state machine", lastLine());
}

TEST_F(MessageTable, DatagramsGoToThePeerPathThenToTheServerPath) {
  // After the code come source address, source port 9000, local port 9001 and the data. 0x0A000003
  // is the 167772163 expected below.
  const std::string rvcp = u32(70) + u32(0x0A000003) + u16(9000) + u16(9001) + "RVCPdata";
  feed(rvcp);
  EXPECT_EQ(9001, lastLocalPort);
  ASSERT_EQ(1u, host.peer.size());
  EXPECT_EQ("RVCPdata|167772163:9000/9001", host.peer[0]);
  ASSERT_EQ(1u, host.server.size());
  // The server path sees the datagram's source too.
  EXPECT_EQ("RVCPdata|167772163:9000", host.server[0]);
  host.takePeer = true;
  feed(rvcp);
  // The peer list grows to 2 while the server list stays at 1: a claimed datagram goes no further.
  EXPECT_EQ(2u, host.peer.size());
  EXPECT_EQ(1u, host.server.size());
}

TEST_F(MessageTable, LongNamesAreCutToTheirRoom) {
  const std::string longName(300, 'n');
  const std::vector<Seen> seen = feed(u32(79) + longName + '\0' + "group" + '\0');
  ASSERT_EQ(1u, seen.size());
  // 128 bytes in all: 126 characters and a NUL for the name leave one byte, so the group shrinks
  // to its NUL.
  EXPECT_EQ(std::string(126, 'n') + '\0' + '\0', seen[0].data);
  const std::string hugeGroup(3000, 'g');
  const std::vector<Seen> deleted = feed(u32(88) + "bob" + '\0' + hugeGroup + '\0');
  ASSERT_EQ(1u, deleted.size());
  // 4 bytes for "bob" with its NUL, 1019 characters of the group and a closing NUL make 1024.
  EXPECT_EQ(1024u, deleted[0].data.size());
  EXPECT_EQ(std::string("bob\0", 4) + std::string(1019, 'g') + '\0', deleted[0].data);
  // An unterminated text reads as "".
  EXPECT_EQ(std::string("\0\0", 2), feed(u32(79) + "open")[0].data);
}

TEST_F(MessageTable, WriteLogRequestsWithoutALogLinkFail) {
  // 21 characters of path and the NUL make 22. The request is answered with a log line and raises
  // no event.
  EXPECT_TRUE(feed(u32(100) + std::string("/tmp/telephony.log.gz\0", 22)).empty());
  EXPECT_EQ("Failed to save log file /tmp/telephony.log.gz", lastLine());
}

}  // namespace

// Every event the table hands on is taken by exactly one of the handler's stages, and
// every stage's event is a handler event.
TEST(MessageTableStages, EveryEventOfTheTableBelongsToExactlyOneStage) {
  const std::vector<int> events = MyUdpClient::tableEvents();
  // Without this an empty list would pass the loop unchecked.
  ASSERT_FALSE(events.empty());
  for (int event : events) {
    // Each bool counts as 0 or 1, so a sum of 0 means that no stage takes the event and 2 or 3
    // that stages overlap.
    const int stages = int{HdlrEvent::inStage(HdlrEvent::kStageOne, event)} +
                       int{HdlrEvent::inStage(HdlrEvent::kStageTwo, event)} +
                       int{HdlrEvent::inStage(HdlrEvent::kStageThree, event)};
    EXPECT_EQ(1, stages) << "event " << event;
  }
  for (std::span<const int> stage :
       {std::span<const int>(HdlrEvent::kStageOne), std::span<const int>(HdlrEvent::kStageTwo),
        std::span<const int>(HdlrEvent::kStageThree)})
    for (int event : stage) {
      // Both bounds are inclusive.
      EXPECT_LE(HdlrEvent::kFirst, event);
      EXPECT_GE(HdlrEvent::kLast, event);
    }
}
