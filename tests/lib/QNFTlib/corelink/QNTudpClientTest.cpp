#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "support/StandInHub.h"

namespace {

namespace E = QNNcorelinkError;
using qntest::Bytes;
using qntest::packet;
qntest::Bytes u32(uint32_t v) { return qntest::le32(v); }

constexpr int kType = 7;
constexpr int64_t kLongWait = 2000000;

// Every header field and the payload of a datagram that reached the hub.
void expectPacket(const std::optional<qntest::Packet>& got, const qntest::Packet& want) {
  // A fatal failure returns from this helper and not from the test that called it.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->slot, want.slot);
  EXPECT_EQ(got->type, want.type);
  EXPECT_EQ(got->sequence, want.sequence);
  EXPECT_EQ(got->source, want.source);
  EXPECT_EQ(got->destination, want.destination);
  EXPECT_EQ(got->payload, want.payload);
}

class CoreLinkClient : public ::testing::Test {
 protected:
  qntest::StandInHub hub;
  // Declared after the hub and therefore destroyed before it, so the goodbye sent by the client's
  // destructor still finds the hub's sockets open.
  QNTudpClient client;

  void connectAs(uint32_t slot) {
    // connect() waits for the reply that acceptConnect() sends, so the two must run at the same
    // time. result.get() joins them before the client is used again.
    auto result = std::async(std::launch::async,
                             [&] { return client.connect(hub.address(), kType, kLongWait); });
    hub.acceptConnect(slot);
    ASSERT_EQ(result.get(), 0);
  }
  // A data packet from the hub with the given sequence and a u32 code.
  void sendData(uint16_t sequence, uint32_t code = 1) { hub.send(packet(4, sequence, u32(code))); }
  uint32_t receivedCode() {
    uint32_t code = 0;
    client.rxMsg().getU32(code);
    return code;
  }
};

TEST_F(CoreLinkClient, ConnectHandshake) {
  auto result = std::async(std::launch::async,
                           [&] { return client.connect(hub.address(), kType, kLongWait); });
  // No slot has been assigned yet, so the request carries 0xFF there. The client type travels both
  // as the source and as the payload.
  expectPacket(hub.receive(), {0xFF, 0, 0, kType, 0xFFFF, u32(kType)});
  // The four payload bytes hold the slot number that the client takes over.
  hub.send(packet(0, 0, u32(3), 1));
  ASSERT_EQ(result.get(), 0);
  EXPECT_EQ(client.slot(), 3);
  EXPECT_GE(client.getFd(), 0);
  EXPECT_EQ(client.lostPackets(), 0u);
}

TEST_F(CoreLinkClient, ConnectTriesThreeTimesThenGivesUp) {
  EXPECT_EQ(client.connect(hub.address(), kType, 30000), E::kNoConnectReply);
  int requests = 0;
  // connect() has already returned, so its requests are queued and the loop simply drains them.
  // The repeats carry the same sequence number 0.
  while (auto p = hub.receive(0)) {
    EXPECT_EQ(p->type, 0);
    EXPECT_EQ(p->sequence, 0);
    ++requests;
  }
  EXPECT_EQ(requests, 3);
  EXPECT_EQ(client.getFd(), -1);
  EXPECT_FALSE(client.isConnected());
}

TEST_F(CoreLinkClient, ConnectRepliesThatAreRefusedOrMalformed) {
  struct Case {
    Bytes reply;
    int expected;
  };
  // A good reply has type 0 and four payload bytes holding a slot. The cases are the refusal
  // value, a wrong type, three payload bytes, no payload, and a three-byte datagram.
  const std::vector<Case> cases = {
      {packet(0, 0, u32(0xFFFFFFFF), 0xFFFF), E::kRefused},
      {packet(4, 0, u32(3)), E::kBadConnectReply},
      {packet(0, 0, Bytes{3, 0, 0}), E::kBadConnectReply},
      {packet(0, 0), E::kBadConnectReply},  // the hub's kill notice
      {Bytes{0, 0, 0}, E::kBadConnectReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The same client goes through the whole table, so a failed attempt must leave it able to
    // connect again.
    auto result = std::async(std::launch::async,
                             [&] { return client.connect(hub.address(), kType, kLongWait); });
    ASSERT_TRUE(hub.receive());
    hub.send(c.reply);
    EXPECT_EQ(result.get(), c.expected);
    EXPECT_EQ(client.getFd(), -1);
  }
}

TEST_F(CoreLinkClient, ClientTypeOutsideItsRangeSendsNothing) {
  // 65536 is the first value that no longer fits into 16 bits; 0 and -1 lie below the range.
  for (int type : {0, 65536, -1}) {
    EXPECT_EQ(client.connect(hub.address(), type, kLongWait), E::kBadClientType);
  }
  EXPECT_TRUE(hub.nothingQueued());
  EXPECT_EQ(client.connect(QNTsockAddr(), kType, kLongWait), E::kSocketFailed);
}

TEST_F(CoreLinkClient, KeepAliveIsAnsweredAndTheWaitGoesOn) {
  connectAs(3);
  hub.send(packet(2, 1));
  sendData(2, 15);
  // One wait handles both datagrams: it answers the keep-alive, reads on and returns 4, the
  // payload length of the data packet.
  EXPECT_EQ(client.waitMsg(kLongWait), 4);
  EXPECT_EQ(receivedCode(), 15u);
  expectPacket(hub.receive(), {3, 2, 1, kType, 0xFFFF, u32(0)});
  EXPECT_GT(client.lastKeepAliveAnswer(), 0u);
}

TEST_F(CoreLinkClient, WaitWithoutLimitReadsOneDatagram) {
  connectAs(3);
  hub.send(packet(2, 1));
  // A negative wait reads a single datagram. That one was a keep-alive, which is answered but
  // brings the caller no message, so the result is a timeout.
  EXPECT_EQ(client.waitMsg(-1), E::kTimeout);
  ASSERT_TRUE(hub.receive());
  EXPECT_EQ(client.waitMsg(0), E::kTimeout);
}

TEST_F(CoreLinkClient, LostSequenceNumbersAreCounted) {
  connectAs(3);
  struct Step {
    uint16_t sequence;
    uint32_t lostAfter;
  };
  // A jump counts the numbers skipped: 6 to 9 loses 7 and 8, and 11 to 30000 loses 29988, which
  // makes 29990. The late 8 must not become the new reference, or the 10 after it would count 9 as
  // lost. From 65535 to 0 nothing is missing.
  const std::vector<Step> steps = {
      {1, 0},  {2, 0},         {3, 0},         {4, 0},         {5, 0},
      {6, 0},  {9, 2},         {10, 2},        {8, 2},  // late: reordering, not loss
      {10, 2},                                          // repeated
      {11, 2}, {30000, 29990}, {60000, 59989}, {65535, 65523}, {0, 65523},  // the wrap counts
                                                                            // nothing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.sequence);
    sendData(s.sequence);
    ASSERT_EQ(client.waitMsg(kLongWait), 4);
    EXPECT_EQ(client.lostPackets(), s.lostAfter);
  }
  hub.send(packet(2, 1));
  EXPECT_EQ(client.waitMsg(-1), E::kTimeout);
  auto answer = hub.receive();
  ASSERT_TRUE(answer);
  // The answer to a keep-alive reports the client's running total of lost packets to the hub.
  EXPECT_EQ(answer->payload, u32(65523));
}

TEST_F(CoreLinkClient, DatagramsFromOtherPortsAreIgnored) {
  connectAs(3);
  qntest::UdpEnd stranger;
  // This packet looks like valid data and arrives first, so only its sender's address can give it
  // away. The wait must go past it to the hub's 15.
  stranger.sendTo(packet(4, 1, u32(666)), hub.client());
  sendData(1, 15);
  EXPECT_EQ(client.waitMsg(kLongWait), 4);
  EXPECT_EQ(receivedCode(), 15u);
  // The hub also sends from the port it listens on, and packets from there count as the hub's own.
  hub.sendFromListener(packet(4, 2, u32(16)));
  EXPECT_EQ(client.waitMsg(kLongWait), 4);
  EXPECT_EQ(receivedCode(), 16u);
  stranger.sendTo(packet(4, 3, u32(666)), hub.client());
  // The stranger's packet uses up the single read, so there is no message to report.
  EXPECT_EQ(client.waitMsg(-1), E::kTimeout);
}

TEST_F(CoreLinkClient, HubNoticesEndTheWait) {
  connectAs(3);
  hub.send(packet(4, 1));  // a data packet without payload is skipped
  // Type 3 ends the wait but leaves the client connected: the next wait still receives.
  hub.send(packet(3, 2));
  EXPECT_EQ(client.waitMsg(kLongWait), E::kServerClosed);
  // Type 1 drops the client. Its descriptor is closed, and from then on waiting reports that there
  // is no connection.
  hub.send(packet(1, 3));
  EXPECT_EQ(client.waitMsg(kLongWait), E::kDropped);
  EXPECT_EQ(client.getFd(), -1);
  EXPECT_EQ(client.waitMsg(0), E::kNotConnected);
}

TEST_F(CoreLinkClient, SendingMessages) {
  EXPECT_EQ(client.newMsg().putU32(1).length(), 4);
  EXPECT_EQ(client.newMsg().send(0), E::kNotConnected);
  connectAs(3);
  // A message can be built before connecting, but newMsg() starts an empty one again, so nothing
  // of the earlier four bytes is left to send.
  EXPECT_EQ(client.newMsg().send(0), E::kEmptyMessage);
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(39).putString("buddy");
  EXPECT_EQ(msg.send(-5), 0);
  // The destination -5 appears as 65536 - 5 = 0xFFFB in 16 bits. The string goes out with its
  // terminating zero. The sequence number is 1, so the refused sends before it used none up.
  expectPacket(hub.receive(),
               {3, 4, 1, kType, 0xFFFB, Bytes{39, 0, 0, 0, 'b', 'u', 'd', 'd', 'y', 0}});
}

TEST_F(CoreLinkClient, OverflowedMessageIsRefusedWhole) {
  connectAs(3);
  QNTudpcommMsg msg(8, 10);
  const std::string big(QNTudpcommMsg::kMaxPayload - 2, 'x');
  // The block leaves two bytes, too few for the four-byte number. The single byte after it would
  // fit by itself, yet the message stays marked as overflowed and is refused as a whole.
  msg.putBlock(big.data(), static_cast<int>(big.size())).putU32(1).putU8(2);
  EXPECT_EQ(client.sendMsg(msg, 0), E::kMessageOverflowed);
  EXPECT_TRUE(hub.nothingQueued());
}

TEST_F(CoreLinkClient, MessageSizeLimits) {
  connectAs(3);
  Bytes large(65000);
  // Bytes that differ from their neighbours make a shifted or cut payload visible, which a
  // constant fill would hide.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
  hub.send(packet(4, 1, large));
  EXPECT_EQ(client.waitMsg(kLongWait), 65000);
  EXPECT_EQ(Bytes(client.rxMsg().payload(), client.rxMsg().payload() + 65000), large);
  EXPECT_EQ(client.rxMsg().capacity(), 8 + 70000 + 128);

  QNTudpcommMsg msg(8, 0);
  msg.putBlock(large.data(), 65000);
  EXPECT_EQ(client.sendMsg(msg, 0), 0);
  auto got = hub.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->payload, large);
  // A full buffer of 100000 bytes does not fit one datagram.
  Bytes full(QNTudpcommMsg::kMaxPayload, 1);
  msg.setLength(0);
  msg.putBlock(full.data(), static_cast<int>(full.size()));
  // The payload just fits the message buffer, so the refusal below comes from the socket: a UDP
  // datagram over IPv4 carries at most 65507 bytes.
  EXPECT_FALSE(msg.overflowed());
  EXPECT_EQ(client.sendMsg(msg, 0), E::kSendFailed);
}

TEST_F(CoreLinkClient, ReconnectAndDestructionSayGoodbye) {
  connectAs(3);
  auto result =
      std::async(std::launch::async, [&] { return client.connect(hub.address(), 9, kLongWait); });
  // Connecting again first says goodbye on the old link, so this arrives ahead of the new request.
  // Its source is already the new type 9 and not the earlier 7.
  auto bye = hub.receive();
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->type, 1);
  EXPECT_EQ(bye->source, 9);
  EXPECT_EQ(bye->destination, 0xFFFF);
  EXPECT_TRUE(bye->payload.empty());
  hub.acceptConnect(4);
  ASSERT_EQ(result.get(), 0);
  {
    // Lives in its own block so that leaving the block runs the destructor, whose goodbye with
    // slot 5 is read below.
    QNTudpClient other;
    auto r =
        std::async(std::launch::async, [&] { return other.connect(hub.address(), 2, kLongWait); });
    hub.acceptConnect(5);
    ASSERT_EQ(r.get(), 0);
  }
  auto last = hub.receive();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->type, 1);
  EXPECT_EQ(last->slot, 5);
  EXPECT_EQ(last->source, 2);
}

// The way a process reads the link: a receiver on the client's descriptor takes one
// datagram per readable step.
TEST_F(CoreLinkClient, SelectLoopReceiverReadsOneDatagramPerStep) {
  connectAs(3);
  struct LinkReceiver : QNTselRcv {
    explicit LinkReceiver(QNTudpClient& c) : client(c) {}
    bool onReceive(int64_t) override {
      // A negative wait takes one datagram and returns, so the handler does not hold up the loop
      // waiting for a message after a keep-alive.
      results.push_back(client.waitMsg(-1));
      return true;
    }
    QNTudpClient& client;
    std::vector<int> results;
  } receiver(client);
  // Declared after the receiver and so destroyed before it, which means the loop never outlives
  // the receiver registered with it.
  QNTselFDSET loop;
  QNTselLoop driver(loop);
  ASSERT_EQ(loop.addRcv(&receiver, client.getFd()), 1);
  hub.send(packet(2, 1));
  sendData(2, 33);
  // Two datagrams need two steps: the first reads the keep-alive and records a timeout, the second
  // reads the data packet and records its length 4.
  ASSERT_EQ(driver.step(loop.now()), 0);
  ASSERT_EQ(driver.step(loop.now()), 0);
  EXPECT_EQ(receiver.results, (std::vector<int>{E::kTimeout, 4}));
  EXPECT_EQ(receivedCode(), 33u);
  EXPECT_TRUE(hub.receive());  // the keep-alive answer
}

}  // namespace
