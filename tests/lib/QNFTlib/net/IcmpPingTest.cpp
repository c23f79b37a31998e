// ICMP echo: the message built byte by byte, the reply taken by the IP header's own
// length, and a real echo to 127.0.0.1 inside a private network namespace.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTicmpPing.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "support/PrivateNetwork.h"
#include "support/UnitRoot.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

std::string hexOf(const uint8_t* bytes, int n) {
  std::string hex;
  char two[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    hex += two;
  }
  return hex;
}

TEST(IcmpPing, EchoMessageIsByteExactAndItsChecksumVerifies) {
  QNTicmpPing::Request request{kLoopback, 0x1234, 0x0007, 0xA1B2C3D4, 0x01020304};
  uint8_t message[QNTicmpPing::kMessageSize];
  QNTicmpPing::buildEcho(request, message);
  // Independent form: python3 computes the RFC 1071 checksum over the same layout.
  std::string expected = qntest::shellOutput(
      "python3 -c '\n"
      "import struct\n"
      "body = struct.pack(\"<HHII\", 0x1234, 7, 0xA1B2C3D4, 0x01020304) + bytes(range(0x20, "
      "0x40))\n"
      "m = bytes([8, 0, 0, 0]) + body\n"
      "s = sum(struct.unpack(\"!24H\", m))\n"
      "while s >> 16: s = (s & 0xFFFF) + (s >> 16)\n"
      "print((m[:2] + struct.pack(\"!H\", ~s & 0xFFFF) + m[4:]).hex(), end=\"\")'");
  EXPECT_EQ(hexOf(message, QNTicmpPing::kMessageSize), expected);
  uint32_t sum = 0;
  for (int i = 0; i < QNTicmpPing::kMessageSize; i += 2) sum += message[i] << 8 | message[i + 1];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  EXPECT_EQ(sum, 0xFFFFu);
}

TEST(IcmpPing, ClosedSocketRefusesEverything) {
  QNTicmpPing ping;
  QNTicmpPing::Request request{kLoopback, 1, 1, 0, 0};
  QNTicmpPing::Reply reply;
  EXPECT_EQ(ping.descriptor(), -1);
  EXPECT_EQ(ping.sendEcho(request), QNNnetError::kIcmpNotOpen);
  EXPECT_EQ(ping.receiveReply(0, reply), QNNnetError::kIcmpNotOpen);
}

// A packet with IP options carries its ICMP message further in; short packets give
// only what arrived, the rest of the message cleared.
TEST(IcmpPing, ReplyFollowsTheHeaderLengthAndCopiesOnlyWhatArrived) {
  uint8_t packet[100];
  std::memset(packet, 0xEE, sizeof packet);
  const struct {
    uint8_t versionAndLength;
    int count;
    int messageOffset;  // -1: no message bytes expected
  } table[] = {{0x45, 68, 20}, {0x46, 72, 24}, {0x4F, 100, 60}, {0x45, 30, 20},
               {0x4F, 40, -1}, {0x44, 68, -1}, {0x45, 20, -1},  {0x45, 12, -1}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.count);
    packet[0] = row.versionAndLength;
    for (int i = 1; i < row.count; ++i) packet[i] = static_cast<uint8_t>(i);
    QNTicmpPing::Reply reply;
    std::memset(&reply, 0x77, sizeof reply);
    QNTicmpPing::fillReply(packet, row.count, 0x0A000001, reply);
    EXPECT_EQ(reply.source, 0x0A000001u);
    EXPECT_EQ(reply.received, row.count);
    if (row.count >= 20) {
      EXPECT_EQ(reply.ipWord2[0], 8);
    }
    for (int i = 0; i < QNTicmpPing::kMessageSize; ++i) {
      const int at = row.messageOffset + i;
      const int expected = row.messageOffset >= 0 && at < row.count ? at : 0;
      ASSERT_EQ(reply.message[i], expected) << i;
    }
  }
}

TEST(IcmpPing, OpenWithoutThePrivilegeIsRefused) {
  int status = qntest::runInPrivateNetwork([] {
    // A second user namespace without a network namespace of its own: no raw sockets
    // in the network namespace it came from.
    QN_CHILD_CHECK(unshare(CLONE_NEWUSER) == 0);
    QNTicmpPing ping;
    QN_CHILD_CHECK(ping.open(nullptr) == QNNnetError::kIcmpNotPermitted);
    QN_CHILD_CHECK(ping.descriptor() == -1);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Waits for a packet of the given ICMP type with our identifier; skips the others.
bool awaitType(QNTicmpPing& ping, uint8_t type, uint16_t identifier, QNTicmpPing::Reply& reply) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < limit) {
    if (ping.receiveReply(200000, reply) != 1) continue;
    uint16_t id = static_cast<uint16_t>(reply.message[4] | reply.message[5] << 8);
    if (reply.message[0] == type && id == identifier) return true;
  }
  return false;
}

TEST(IcmpPing, EchoToLoopbackInAPrivateNetwork) {
  int status = qntest::runInPrivateNetwork([] {
    QNTicmpPing ping;
    QN_CHILD_CHECK(ping.open("lo") == 0);
    QN_CHILD_CHECK(ping.descriptor() >= 0);
    QNTicmpPing::Reply reply;
    QN_CHILD_CHECK(ping.receiveReply(0, reply) == 0);  // nothing queued: at once
    QNTicmpPing::Request request{kLoopback, 0x4321, 9, 0xCAFEF00D, 77};
    QN_CHILD_CHECK(ping.sendEcho(request) == 0);
    QN_CHILD_CHECK(awaitType(ping, 0, 0x4321, reply));
    QN_CHILD_CHECK(reply.source == kLoopback);
    QN_CHILD_CHECK(reply.received == 68);
    QN_CHILD_CHECK(reply.ipWord2[1] == IPPROTO_ICMP);
    uint32_t stamp = 0;
    std::memcpy(&stamp, reply.message + 8, 4);
    QN_CHILD_CHECK(stamp == 0xCAFEF00D);
    QN_CHILD_CHECK(reply.message[47] == 0x3F);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// With IP options on the way out, the request that loopback hands back to the raw
// socket has a 24-byte header; its message must still be found.
TEST(IcmpPing, PacketWithIpOptionsInAPrivateNetwork) {
  int status = qntest::runInPrivateNetwork([] {
    QNTicmpPing ping;
    QN_CHILD_CHECK(ping.open(nullptr) == 0);
    const uint8_t options[4] = {IPOPT_NOOP, IPOPT_NOOP, IPOPT_NOOP, IPOPT_END};
    QN_CHILD_CHECK(setsockopt(ping.descriptor(), IPPROTO_IP, IP_OPTIONS, options, sizeof options) ==
                   0);
    QNTicmpPing::Request request{kLoopback, 0x5555, 1, 1, 2};
    QN_CHILD_CHECK(ping.sendEcho(request) == 0);
    QNTicmpPing::Reply reply;
    QN_CHILD_CHECK(awaitType(ping, 8, 0x5555, reply));
    QN_CHILD_CHECK(reply.received == 72);
    QN_CHILD_CHECK(reply.message[16] == 0x20);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(IcmpPing, BindingToAMissingOrOverlongInterfaceFails) {
  int status = qntest::runInPrivateNetwork([] {
    QNTicmpPing ping;
    QN_CHILD_CHECK(ping.open("nosuchif0") == QNNnetError::kIcmpBindFailed);
    QN_CHILD_CHECK(ping.open("sixteen-chars-xx") == QNNnetError::kIcmpBindFailed);
    QN_CHILD_CHECK(ping.descriptor() == -1);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
