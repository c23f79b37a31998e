// The codec stand-in against the built core, with a client that plays `telephony`.
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StandInFixture.h"
#include "support/Capture.h"

namespace qntest {
namespace {

constexpr uint32_t kLoop = 0x7F000001;
constexpr uint32_t kPeerAddress = 0x7F000009;
constexpr uint16_t kSignalling = 9150;
constexpr uint16_t kControl = 7401;
constexpr int kCodec = 2;

class CodecStandIn : public testing::Test {
 protected:
  void start(const std::vector<std::string>& extra = {}) {
    unit_ = std::make_unique<CoreUnit>();
    std::vector<std::string> args{"--text",  "G.722",   "--text",
                                  "MPEG L2", "--allow", "10.99.0.0/16"};
    args.insert(args.end(), extra.begin(), extra.end());
    codec_ = std::make_unique<StandIn>("codec", unit_->root().real("/tmp/codec.jsonl"), kControl,
                                       args, unit_->root().real("/tmp/codec.out"));
    ASSERT_TRUE(codec_->waitReady()) << unit_->root().readFile("/tmp/codec.out");
    telephony_ = unit_->attach(6);
  }
  // Lays out one message for the codec: code, address, port, optional local port, raw bytes. A
  // null local leaves the field out altogether, which is not the same as sending 0: messages 71
  // and 126 go out without it, 70 and 125 with it.
  void toCodec(uint32_t code, uint32_t ip, uint16_t port, const uint16_t* local,
               const std::string& bytes) {
    QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
    msg.putU32(code).putU32(ip).putU16(port);
    if (local != nullptr) msg.putU16(*local);
    if (!bytes.empty()) msg.putBlock(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(0, telephony_->sendMsg(msg, kCodec));
  }
  // The codec's record, for failure messages.
  std::string recordText() const {
    std::string text;
    for (const std::string& line : codec_->lines()) text += line.substr(0, 200) + "\n";
    return text;
  }
  std::unique_ptr<CoreUnit> unit_;
  std::unique_ptr<StandIn> codec_;
  std::unique_ptr<QNTudpClient> telephony_;
};

TEST_F(CodecStandIn, CodecTextsFollowTheTelephonyAttach) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // The explicit length keeps the NULs: 6 bytes for G.722 and 8 for MPEG L2, terminators included.
  // Without it the string would end after G.722.
  EXPECT_EQ(std::string("G.722\0MPEG L2\0", 14), waitCode(*telephony_, 95));
}

TEST_F(CodecStandIn, RvcpDatagramReachesTelephonyAsMessage70) {
  QN_IN_PRIVATE_NETWORK();
  start();
  WirePeer peer(kPeerAddress, 5555);
  const std::string datagram = rvcpDatagram(1500, 'a');
  peer.sendTo(kLoop, kSignalling, datagram);
  const std::string body = waitCode(*telephony_, 70);
  // The body starts with eight bytes: the sender's address in four, its port in two and the
  // receiving port in two. The datagram follows unchanged.
  ASSERT_EQ(8 + datagram.size(), body.size());
  EXPECT_EQ(kPeerAddress, readU32(body, 0));
  EXPECT_EQ(u16(5555) + u16(kSignalling), body.substr(4, 4));
  EXPECT_EQ(datagram, body.substr(8));

  // Media-like datagrams and oversized ones stay with the codec.
  const std::string notRvcp[] = {std::string("\x00\x7e\x00\x01RVCP", 8),
                                 std::string("\x00\x7f\x00\x01RVCQ", 8),
                                 std::string("\x00\x7f\x00", 3), rvcpDatagram(1501)};
  for (const std::string& other : notRvcp) peer.sendTo(kLoop, kSignalling, other);
  // Waiting for all four records first means that the 300 ms below look for a message that already
  // had its chance to be sent.
  ASSERT_TRUE(codec_->waitFor({{"event", "\"wire-rx-other\""}}, 4));
  EXPECT_EQ("<none>", waitCode(*telephony_, 70, 300));
}

TEST_F(CodecStandIn, DatagramsLeaveFromTheSocketTheyName) {
  QN_IN_PRIVATE_NETWORK();
  start();
  WirePeer peer(kPeerAddress, 5555);
  struct Case {
    uint32_t code;
    int local;  // -1: message 71
    uint16_t source;
  } cases[] = {{71, -1, kSignalling},
               {70, 0, kSignalling},
               {70, 9300, 9300},
               {70, kSignalling, kSignalling}};
  // For local -1 the cast gives 65535, but that value stays unused because a null pointer is
  // passed instead. No local port and local port 0 both expect 9150 as the source, while 9300 must
  // show up itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    const uint16_t local = static_cast<uint16_t>(c.local);
    const std::string bytes = rvcpDatagram(40, static_cast<char>('a' + c.local % 20));
    toCodec(c.code, kPeerAddress, peer.port(), c.local < 0 ? nullptr : &local, bytes);
    std::string got;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_TRUE(peer.receive(got, from, fromPort));
    EXPECT_EQ(bytes, got);
    EXPECT_EQ(c.source, fromPort);
  }
}

TEST_F(CodecStandIn, PortZeroMeansTheDirectoryServer) {
  QN_IN_PRIVATE_NETWORK();
  start();
  WirePeer server(0x7F000014, 24308);
  WirePeer other(0x7F000015, 24308);
  std::string got;
  uint32_t from = 0;
  uint16_t fromPort = 0;

  // No server known yet: dropped with a log line.
  toCodec(71, 0, 0, nullptr, rvcpDatagram(20));
  EXPECT_TRUE(codec_->waitFor(
      {{"text", "\"dropped datagram for the directory server: no server known\""}}));
  EXPECT_FALSE(server.receive(got, from, fromPort, 200));

  // The core's message 132 names it; the stand-in announces it with message 24.
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.putU32(132).putString("127.0.0.20").putU16(24308);
  ASSERT_EQ(0, telephony_->sendMsg(msg, kCodec));
  ASSERT_TRUE(codec_->waitFor({{"dir", "\"tx\""}, {"code", "24"}, {"hex", "\"1400007f\""}}));

  const std::string bytes = rvcpDatagram(24, 's');
  toCodec(71, 0, 0, nullptr, bytes);
  ASSERT_TRUE(server.receive(got, from, fromPort));
  EXPECT_EQ(bytes, got);
  EXPECT_EQ(kSignalling, fromPort);
  const uint16_t local = 9301;
  toCodec(70, 0x7F000015, 0, &local, bytes);
  ASSERT_TRUE(other.receive(got, from, fromPort));
  EXPECT_EQ(9301, fromPort);

  // Address 0 with a port names nobody.
  toCodec(71, 0, 24308, nullptr, bytes);
  EXPECT_TRUE(codec_->waitFor({{"text", "\"dropped datagram to address 0 port 24308\""}}));
  EXPECT_FALSE(server.receive(got, from, fromPort, 200));
}

TEST_F(CodecStandIn, ServerFromTheCommandLineIsAnnounced) {
  QN_IN_PRIVATE_NETWORK();
  start({"--server", "127.0.0.20:24400"});
  EXPECT_EQ(1u, codec_->find({{"dir", "\"tx\""}, {"code", "24"}, {"hex", "\"1400007f\""}}).size());
  WirePeer server(0x7F000014, 24400);
  toCodec(71, 0, 0, nullptr, rvcpDatagram(30));
  std::string got;
  uint32_t from = 0;
  uint16_t fromPort = 0;
  EXPECT_TRUE(server.receive(got, from, fromPort));
}

TEST_F(CodecStandIn, DestinationOutsideTheTestNetworksIsRefused) {
  QN_IN_PRIVATE_NETWORK();
  start();
  Capture capture("lo", "udp", unit_->root().real("/tmp/lo.pcap"));
  ASSERT_TRUE(capture.started());
  const uint32_t outside[] = {0xC0000201, 0x0A640001, 0x08080808};
  for (uint32_t ip : outside) toCodec(71, ip, 9150, nullptr, rvcpDatagram(30));
  WirePeer peer(kPeerAddress, 5555);
  toCodec(71, kPeerAddress, 5555, nullptr, rvcpDatagram(31));  // the last, allowed one
  std::string got;
  uint32_t from = 0;
  uint16_t fromPort = 0;
  // This datagram was sent behind the three others by the same client, so its arrival marks the
  // point where those have been handled and the refusals can be counted.
  ASSERT_TRUE(peer.receive(got, from, fromPort));
  EXPECT_EQ(3u, codec_->find({{"event", "\"refused\""}}).size());
  const std::vector<std::string> sent =
      capture.fields("udp.dstport != 9", {"ip.src", "udp.srcport", "ip.dst", "udp.dstport"});
  std::string text;
  for (const std::string& line : sent) text += line + "\n";
  // The allowed datagram has to be in the capture; otherwise the absence of the outside addresses
  // below would prove nothing.
  EXPECT_NE(std::string::npos, text.find("127.0.0.1\t9150\t127.0.0.9\t5555"))
      << text << capture.output();
  for (const char* address : {"192.0.2.1", "10.100.0.1", "8.8.8.8"})
    EXPECT_EQ(std::string::npos, text.find(address));
}

TEST_F(CodecStandIn, MediaIsRtpFromTheSignallingPortAndReportsTheFirstPacketOnce) {
  QN_IN_PRIVATE_NETWORK();
  start();
  Capture capture("lo", "udp port 6000 or udp port 9", unit_->root().real("/tmp/media.pcap"));
  ASSERT_TRUE(capture.started());
  WirePeer peer(kPeerAddress, 6000);
  const uint16_t local = 0;
  toCodec(125, kPeerAddress, 6000, &local, u16(0));
  std::string got;
  uint32_t from = 0;
  uint16_t fromPort = 0;
  // Ten packets in a row show a running stream. The first byte 0x80 is RTP version 2 with no
  // padding, extension or contributing sources.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(peer.receive(got, from, fromPort));
    EXPECT_EQ(kSignalling, fromPort);
    EXPECT_EQ('\x80', got[0]);
  }
  // The peer's media: one message 87 per connection, re-armed by 126.
  for (int i = 0; i < 3; ++i) peer.sendTo(kLoop, kSignalling, std::string(40, 'm'));
  EXPECT_EQ(u32(kPeerAddress) + u16(6000), waitCode(*telephony_, 87)) << recordText();
  ASSERT_TRUE(codec_->waitFor({{"event", "\"wire-rx-other\""}}, 3));
  EXPECT_EQ("<none>", waitCode(*telephony_, 87, 300));
  toCodec(126, kPeerAddress, 6000, nullptr, "");
  toCodec(126, kPeerAddress, 6000, nullptr, "");  // the second stop at the end of a call
  // The second stop finds nothing to stop and logs that; by then the first one has been handled
  // too.
  ASSERT_TRUE(codec_->waitFor({{"text", "\"media stopped to 127.0.0.9:6000 (not running)\""}}));
  toCodec(125, kPeerAddress, 6000, &local, u16(0));
  // The count is 2 because the first start already wrote this same line; a count of 1 would be met
  // at once.
  ASSERT_TRUE(codec_->waitFor({{"text", "\"media started to 127.0.0.9:6000 from port 9150\""}}, 2));
  peer.sendTo(kLoop, kSignalling, std::string(40, 'm'));
  EXPECT_EQ(u32(kPeerAddress) + u16(6000), waitCode(*telephony_, 87)) << recordText();
  EXPECT_EQ("ok", codec_->command("texts"));

  // tshark's RTP heuristic finds the stream, from the signalling port.
  const std::vector<std::string> rtp =
      capture.fields("rtp && udp.dstport == 6000", {"udp.srcport", "rtp.version"});
  // With an empty result this loop checks nothing, so the size check after it is needed.
  for (const std::string& line : rtp) EXPECT_EQ("9150\t2", line);
  EXPECT_GE(rtp.size(), 10u);
}

TEST_F(CodecStandIn, MessagesOnTheTestsRequest) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // The 6 is the process type of the receiver, telephony here. The nine values arrive as nine
  // 32-bit numbers, 36 bytes in all.
  EXPECT_EQ("ok", codec_->command("quality 6 1 2 3 4 5 6 7 8 9"));
  std::string nine;
  for (uint32_t v = 1; v <= 9; ++v) nine += u32(v);
  EXPECT_EQ(nine, waitCode(*telephony_, 34));
  EXPECT_EQ("ok", codec_->command("lock 6 1"));
  EXPECT_EQ(u32(1), waitCode(*telephony_, 32));
  EXPECT_EQ("ok", codec_->command("msg 19 6 0a0b"));
  EXPECT_EQ("\x0a\x0b", waitCode(*telephony_, 19));
  EXPECT_NE("ok", codec_->command("quality 6 x"));
  EXPECT_NE("ok", codec_->command("quality 6 1 2"));
  EXPECT_EQ("unknown command", codec_->command("reboot"));
}

TEST(NetkeeperStandIn, ReportsTheStreamingInterfaceAndFourRecords) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto telephony = unit.attach(6);
  StandIn netkeeper("netkeeper", unit.root().real("/tmp/nk.jsonl"), 7402, {"--device", "lo"},
                    unit.root().real("/tmp/nk.out"));
  ASSERT_TRUE(netkeeper.waitReady()) << unit.root().readFile("/tmp/nk.out");
  // waitCode drops messages with other codes, so asking for 37, 38 and 64 in this sequence also
  // requires them to arrive in it.
  const std::string event = waitCode(*telephony, 37);
  EXPECT_EQ(u32(2) + u32(0) + std::string("lo\0Test\0virtual\0", 16), event);
  const std::string records = waitCode(*telephony, 38);
  // A record is 23 bytes without padding: three 32-bit numbers, one of 64 bits and three single
  // bytes. The '<' in the Python format below gives the same packed layout, low byte first.
  ASSERT_EQ(4u * 23u, records.size());
  unit.root().writeFile("/tmp/records.bin", records);
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "for i in range(4):\n"
      " print(*struct.unpack_from('<IIIQBBB',d,23*i))\n";
  unit.root().writeFile("/tmp/unpack.py", script);
  const pid_t py =
      spawn({"python3", unit.root().real("/tmp/unpack.py"), unit.root().real("/tmp/records.bin")},
            unit.root().real("/tmp/unpacked.txt").c_str());
  ASSERT_EQ(0, waitChild(py, std::chrono::seconds(10)));
  EXPECT_EQ("2130706433 4278190080 0 0 0 1 1\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n",
            unit.root().readFile("/tmp/unpacked.txt"));
  EXPECT_EQ(u32(kLoop), waitCode(*telephony, 64));
  EXPECT_TRUE(unit.log().waitFor("Eth info: "));
}

}  // namespace
}  // namespace qntest
