/*
 * Drives a hub server over real loopback UDP with peers that build their datagrams field by field,
 * so the wire format is checked without the library's own client. Nothing runs in the background:
 * a peer sends, the test calls step or drain to let the server handle what is queued, and only
 * then can the peer receive an answer. The server subclass logs its events, and its clients log
 * their messages and removal codes for the tests to compare. The tests pass in the current time
 * themselves, so time-outs can be checked without waiting.
 */
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/hub/QNTudpServer.h"
#include "QNFTlib/hub/QNTudpServerCli.h"
#include "support/UnitRoot.h"

namespace {

// Times and time-outs handed to the server are in microseconds.
constexpr uint64_t kSecond = 1'000'000;

class TestClient : public QNTudpServerCli {
 public:
  explicit TestClient(std::vector<int>& removals) : removals_(removals) {}
  std::vector<std::string> messages;

 protected:
  int onMessage(QNTudpcommMsg& msg) override {
    // The bytes are copied, so the messages can still be compared after the server has gone on to
    // other datagrams.
    messages.emplace_back(reinterpret_cast<const char*>(msg.payload()), msg.length());
    // The server hands this result on as the value of kEvProcessed;
    // DatagramsFromAnotherAddressDoNotReachTheSlot looks for the 7 there.
    return 7;
  }
  void onRemoved(int code, bool deleteMe) override {
    // The code is stored first because removals_ is a member of the object that may be deleted
    // next. When deleteMe is set, no pointer to this client may be used after the call.
    removals_.push_back(code);
    if (deleteMe) delete this;
  }

 private:
  std::vector<int>& removals_;
};

class TestServer : public QNTudpServer {
 public:
  bool refuseAll = false;
  std::vector<int> events;
  // The clients report their removal to a list that outlives the server.
  explicit TestServer(std::vector<int>& removals) : removals(removals) {}
  std::vector<int>& removals;
  std::vector<int> attachStates;
  // Starts at a value no TestClient returns, so a 7 found here must come from a handled message.
  int lastProcessedValue = -1;

  uint16_t port() { return socket().getLocalAddr().port(); }
  // Handles the next datagram, waiting for it at most one second.
  void step(uint64_t now = kSecond) {
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its next
    // statement still runs.
    ASSERT_EQ(0, onDatagram(now, static_cast<int64_t>(kSecond)));
  }

 protected:
  QNTudpServerCli* createClient(int, const QNTsockAddr&) override {
    // Null makes the server refuse the connect. Otherwise the client is a heap object that deletes
    // itself in onRemoved when it is told to.
    return refuseAll ? nullptr : new TestClient(removals);
  }
  void onServerEvent(int event, QNTudpServerCli*, QNTudpcommMsg*, int value) override {
    events.push_back(event);
    if (event == kEvProcessed) lastProcessedValue = value;
  }
  void onClientAttached(QNTudpServerCli*, int state) override { attachStates.push_back(state); }
};

// A client end written from the datagram format, bound to a loopback address of its own.
class Peer {
 public:
  explicit Peer(uint16_t hubPort, const char* address = "127.0.0.1") : hubPort_(hubPort) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  ~Peer() { close(fd_); }

  // Adds no header, so a test can also send datagrams too short to hold one.
  void sendRaw(const std::string& bytes) {
    sockaddr_in hub{};
    hub.sin_family = AF_INET;
    hub.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    hub.sin_port = htons(hubPort_);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&hub), sizeof hub);
  }
  void send(uint8_t type, uint16_t sequence, uint16_t destination, const std::string& payload,
            uint8_t slot = 0) {
    QNTudpcommHeader header;
    header.slot = slot;
    header.type = type;
    header.sequence = sequence;
    // The source is 5 whatever type the peer connected as; even the peer attached as type 6 sends
    // it.
    header.source = 5;
    header.destination = destination;
    uint8_t bytes[QNTudpcommHeader::kSize];
    header.writeTo(bytes);
    sendRaw(std::string(reinterpret_cast<char*>(bytes), sizeof bytes) + payload);
  }
  // A valid connect has sequence 0 and exactly the four bytes of the type as payload.
  // MalformedDatagramsAreCountedAndDropped breaks each of these in turn.
  void connect(uint32_t type) { send(QNTudpcommHeader::kConnect, 0, 0xFFFF, u32(type), 0xFF); }
  // The next datagram within timeoutMs: false on time-out.
  bool receive(QNTudpcommHeader& header, std::string& payload, int timeoutMs = 1000) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    // Larger than the 65507 bytes a UDP datagram can carry over IPv4, so recv never cuts one.
    char buffer[70100];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // A datagram shorter than a header is taken off the queue and gives false, just like a
    // time-out.
    if (n < QNTudpcommHeader::kSize) return false;
    header = QNTudpcommHeader::readFrom(reinterpret_cast<uint8_t*>(buffer));
    payload.assign(buffer + QNTudpcommHeader::kSize,
                   static_cast<size_t>(n) - QNTudpcommHeader::kSize);
    return true;
  }
  static std::string u32(uint32_t v) {
    // Lowest byte first: 5 becomes 05 00 00 00.
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    return std::string(bytes, 4);
  }
  static uint32_t readU32(const std::string& s) {
    uint32_t v = 0;
    // Needs at least 4 bytes in s. The copy uses the machine's own byte order, which matches u32
    // on a little-endian machine.
    std::memcpy(&v, s.data(), 4);
    return v;
  }

 private:
  // Owned by the Peer and closed in its destructor, so a Peer must not be copied: both copies
  // would close the same descriptor.
  int fd_;
  uint16_t hubPort_;
};

class QNTudpServerTest : public testing::Test {
 protected:
  // Port 0 lets the system choose, so the tests need no fixed port; peers ask server.port() for
  // the result.
  void SetUp() override { ASSERT_EQ(0, server.listen(0)); }
  // Connects peer and returns its slot.
  int attach(Peer& peer, uint32_t type = 5) {
    peer.connect(type);
    // The server runs in this same thread, so it must be stepped between the peer's send and
    // receive, or the receive would only time out.
    server.step();
    QNTudpcommHeader header;
    std::string payload;
    EXPECT_TRUE(peer.receive(header, payload));
    EXPECT_EQ(QNTudpcommHeader::kConnect, header.type);
    // Destination 1 marks an accepted connect and the payload then holds the slot. Reading the
    // reply here also leaves the peer's queue empty for the test that follows.
    EXPECT_EQ(1, header.destination);
    return static_cast<int>(Peer::readU32(payload));
  }
  // Declared before server because members are destroyed in reverse order: the server's destructor
  // detaches its clients, and they still write their codes here.
  std::vector<int> removals;
  TestServer server{removals};
};

TEST_F(QNTudpServerTest, HandshakeGivesTheLowestFreeSlotAndASerial) {
  Peer a(server.port());
  Peer b(server.port());
  EXPECT_EQ(0, attach(a));
  EXPECT_EQ(1, attach(b, 6));
  EXPECT_EQ(2u, server.stats().clientsNow);
  EXPECT_EQ(1u, server.clientAt(0)->serial());
  EXPECT_EQ(2u, server.clientAt(1)->serial());
  EXPECT_EQ(1, server.findClientOfType(6, -1));
  // Passing in the slot found before gives -1, since no other client has type 6.
  EXPECT_EQ(-1, server.findClientOfType(6, 1));
  EXPECT_EQ(6, server.typeOfSerial(2));
  // Slot 0, the default of send, is the one a was given.
  a.send(QNTudpcommHeader::kDisconnect, 1, 0xFFFF, "");
  server.step();
  EXPECT_EQ(std::vector<int>{QNNcorelinkError::kClientDisconnected}, server.removals);
  EXPECT_EQ(nullptr, server.clientAt(0));
  Peer c(server.port());
  // Slots are reused but serials move on: c gets slot 0 back, yet its serial is 3 and not the 1
  // that a had.
  EXPECT_EQ(0, attach(c));
  EXPECT_EQ(3u, server.clientAt(0)->serial());
}

TEST_F(QNTudpServerTest, RefusalAnswersWithMinusOneAndLeavesOthersAttached) {
  Peer a(server.port());
  attach(a);
  server.refuseAll = true;
  Peer b(server.port());
  b.connect(3);
  server.step();
  QNTudpcommHeader header;
  std::string payload;
  ASSERT_TRUE(b.receive(header, payload));
  // A refused peer still gets an answer and need not wait for a time-out. It has 0xFFFF where an
  // accepted one has 1, and -1 as an unsigned value in place of the slot.
  EXPECT_EQ(0xFFFF, header.destination);
  EXPECT_EQ(0xFFFFFFFFu, Peer::readU32(payload));
  EXPECT_NE(nullptr, server.clientAt(0));
  EXPECT_EQ(1u, server.stats().clientsNow);
}

TEST_F(QNTudpServerTest, MalformedDatagramsAreCountedAndDropped) {
  Peer peer(server.port());
  // Seven bytes are one short of the 8-byte header. Such a runt raises its event but changes
  // neither the received nor the malformed counter.
  peer.sendRaw("1234567");
  server.step();
  EXPECT_EQ(QNTudpServer::kEvRunt, server.events.back());
  EXPECT_EQ(0u, server.stats().malformed);
  EXPECT_EQ(0u, server.stats().received);

  struct Case {
    const char* what;
    uint8_t type;
    uint16_t sequence;
    std::string payload;
    int event;
  };
  // Each case goes to slot 7, which nobody holds. The first three break one rule of the connect
  // each; the last is well formed but has no client to go to.
  const Case cases[] = {
      {"connect without type", QNTudpcommHeader::kConnect, 0, "", QNTudpServer::kEvBadConnect},
      {"connect with sequence", QNTudpcommHeader::kConnect, 1, Peer::u32(5),
       QNTudpServer::kEvBadConnect},
      {"connect of 5 bytes", QNTudpcommHeader::kConnect, 0, Peer::u32(5) + "x",
       QNTudpServer::kEvBadConnect},
      {"data for a free slot", QNTudpcommHeader::kData, 1, Peer::u32(8), QNTudpServer::kEvForeign},
  };
  uint32_t malformed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.send(c.type, c.sequence, 0, c.payload, 7);
    server.step();
    EXPECT_EQ(c.event, server.events.back());
    EXPECT_EQ(++malformed, server.stats().malformed);
  }
  // The same peer can still connect and gets slot 0, so none of the bad connects took up a slot.
  EXPECT_EQ(0, attach(peer));
}

TEST_F(QNTudpServerTest, DatagramsFromAnotherAddressDoNotReachTheSlot) {
  Peer owner(server.port());
  const int slot = attach(owner);
  Peer intruder(server.port(), "127.0.0.2");
  intruder.send(QNTudpcommHeader::kData, 1, 0, Peer::u32(8), static_cast<uint8_t>(slot));
  server.step();
  EXPECT_EQ(QNTudpServer::kEvForeign, server.events.back());
  // The cast holds because createClient makes nothing but TestClient objects.
  auto* client = static_cast<TestClient*>(server.clientAt(slot));
  EXPECT_TRUE(client->messages.empty());
  // Slot, sequence and payload equal the intruder's; only the sender differs, and that decides
  // whether the client sees the message.
  owner.send(QNTudpcommHeader::kData, 1, 0, Peer::u32(8), static_cast<uint8_t>(slot));
  server.step();
  ASSERT_EQ(1u, client->messages.size());
  EXPECT_EQ(7, server.lastProcessedValue);
}

TEST_F(QNTudpServerTest, LostPacketsFromSequenceGaps) {
  Peer peer(server.port());
  const auto slot = static_cast<uint8_t>(attach(peer));
  // Sequence 3 is left out, so the step from 2 to 4 counts as one lost packet.
  for (uint16_t sequence : {1, 2, 4, 5}) {
    peer.send(QNTudpcommHeader::kData, sequence, 0, Peer::u32(8), slot);
    server.step();
  }
  EXPECT_EQ(1u, server.clientAt(slot)->stats().lostFromClient);
  EXPECT_EQ(1u, server.stats().lost);
  // After 5 the server expects 6, so 65535 means that 6 to 65534 are missing: 65535 - 6 = 65529
  // packets. The step from 65535 to 0 is the normal wrap of the 16-bit number and adds none.
  for (uint16_t sequence : {65535, 0}) {
    peer.send(QNTudpcommHeader::kData, sequence, 0, Peer::u32(8), slot);
    server.step();
  }
  EXPECT_EQ(1u + (65535 - 6), server.clientAt(slot)->stats().lostFromClient);
}

TEST_F(QNTudpServerTest, SilentClientIsReturnedOnTheThirdPass) {
  Peer silent(server.port());
  Peer answering(server.port());
  const auto answeringSlot = static_cast<uint8_t>(attach(answering));
  attach(silent);
  uint16_t sequence = 1;
  // The checks run at 100, 105 and 110 s and return null; the one after the loop, at 115 s,
  // returns the silent client.
  uint64_t now = 100 * kSecond;
  QNTudpcommHeader header;
  std::string payload;
  for (int pass = 0; pass < 3; ++pass, now += 5 * kSecond) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(nullptr, server.checkClients(now, 10 * kSecond));
    ASSERT_TRUE(answering.receive(header, payload));
    ASSERT_EQ(QNTudpcommHeader::kKeepAlive, header.type);
    answering.send(QNTudpcommHeader::kKeepAlive, sequence++, 0xFFFF, Peer::u32(0), answeringSlot);
    // The answer is handled 1000 us after the check that sent the keep-alive, which is the
    // maxDelay expected below.
    server.step(now + 1000);
  }
  QNTudpServerCli* dead = server.checkClients(now, 10 * kSecond);
  ASSERT_NE(nullptr, dead);
  // The answering peer was attached first and holds slot 0, so the silent one has slot 1.
  EXPECT_EQ(1, dead->slot());
  EXPECT_EQ(1000u, server.clientAt(answeringSlot)->stats().maxDelay);
  // The client may delete itself during kill, so dead is not used after this line.
  dead->kill();
  EXPECT_EQ(std::vector<int>{QNNcorelinkError::kClientKilled}, server.removals);
  ASSERT_TRUE(silent.receive(header, payload));  // keep-alive
  ASSERT_TRUE(silent.receive(header, payload));
  ASSERT_TRUE(silent.receive(header, payload));
  ASSERT_TRUE(silent.receive(header, payload));  // the kill notice
  // The kill notice has the type and destination of an accepted connect; only the empty payload,
  // without a slot, tells them apart.
  EXPECT_EQ(QNTudpcommHeader::kConnect, header.type);
  EXPECT_EQ(1, header.destination);
  EXPECT_TRUE(payload.empty());
}

TEST_F(QNTudpServerTest, BroadcastReachesEveryClientAfterAFailedSend) {
  // Since C++17 each element is built in place, so no temporary Peer closes a descriptor that the
  // array still uses.
  Peer peers[3] = {Peer(server.port()), Peer(server.port()), Peer(server.port())};
  for (Peer& peer : peers) attach(peer);
  QNTudpcommMsg& msg = server.newMsg();
  EXPECT_EQ(QNNcorelinkError::kEmptyMessage, server.sendToAll(msg));
  // Larger than a UDP datagram can be, or cut by an overflowed put: refused for every
  // client before anything leaves, never sent cut.
  msg.putBlock(std::string(65500, 'x').data(), 65500);
  // With the 8-byte header this makes 65508 bytes, one more than UDP over IPv4 can carry; 65499
  // gives exactly 65507.
  EXPECT_EQ(QNNcorelinkError::kMessageOverflowed, server.sendToAll(msg));
  msg.setLength(0);
  msg.putBlock(std::string(65499, 'x').data(), 65499);
  EXPECT_EQ(0, server.sendToAll(msg));  // the largest that fits
  // Added to the 65499 bytes already there, this does not fit the message buffer, so the put sets
  // the overflow mark.
  msg.putBlock(std::string(40000, 'x').data(), 40000);
  ASSERT_TRUE(msg.overflowed());
  EXPECT_EQ(QNNcorelinkError::kMessageOverflowed, server.sendToAll(msg));
  // The two are the connect reply and the one broadcast that fitted; refused messages are not
  // counted as sent.
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(2u, server.clientAt(slot)->stats().sent) << slot;
  for (Peer& peer : peers) {
    QNTudpcommHeader header;
    std::string payload;
    ASSERT_TRUE(peer.receive(header, payload));
    EXPECT_EQ(65499u, payload.size());
  }
  // Setting the length to 0 also ends the overflowed state, or the two sends below would be
  // refused.
  msg.setLength(0);
  msg.putU32(99);
  // The results differ in kind: sendToType gives the number of clients reached, sendToAll gives 0
  // for success.
  EXPECT_EQ(3, server.sendToType(msg, 5));
  EXPECT_EQ(0, server.sendToAll(msg));
  // Each peer has two equal messages waiting, one from sendToType and one from sendToAll. The
  // second receive replaces what the first one stored, so the checks look at the later message.
  for (Peer& peer : peers) {
    QNTudpcommHeader header;
    std::string payload;
    ASSERT_TRUE(peer.receive(header, payload));  // the connect reply went first
    ASSERT_TRUE(peer.receive(header, payload));
    EXPECT_EQ(QNTudpcommHeader::kData, header.type);
    EXPECT_EQ(Peer::u32(99), payload);
  }
}

TEST_F(QNTudpServerTest, ShutdownEndsWhenEveryClientHasGoneOrAfterTheGrace) {
  server.shutdown();
  // Even with no client attached and no grace, the shutdown is not over at once.
  EXPECT_FALSE(server.isShutdownDone(kSecond, 0));
  // shutdown takes no time argument, so a moment after its grace is built from the real tick
  // clock: 4 s from now against a grace of 3 s.
  const uint64_t later = static_cast<uint64_t>(QNFtickUs()) + 4 * kSecond;
  EXPECT_TRUE(server.isShutdownDone(later, 3 * static_cast<int64_t>(kSecond)));
  // Back at 0 the server accepts clients again, which the second half of the test relies on.
  EXPECT_EQ(0u, server.shutdownState());

  Peer peer(server.port());
  const auto slot = static_cast<uint8_t>(attach(peer));
  server.shutdown();
  QNTudpcommHeader header;
  std::string payload;
  ASSERT_TRUE(peer.receive(header, payload));
  EXPECT_EQ(QNTudpcommHeader::kServerClosed, header.type);
  Peer late(server.port());
  late.connect(5);
  server.step();
  // A connect during shutdown gets no answer, not even a refusal. Silence is the expected result,
  // so the wait is kept to 100 ms.
  EXPECT_FALSE(late.receive(header, payload, 100));
  peer.send(QNTudpcommHeader::kDisconnect, 1, 0xFFFF, "", slot);
  server.step();
  EXPECT_EQ(2u, server.shutdownState());
  // The same arguments gave false above; with the last client gone, the shutdown is over without
  // waiting for the grace.
  EXPECT_TRUE(server.isShutdownDone(kSecond, 0));
}

TEST_F(QNTudpServerTest, SerialsStayAddressableAndUnique) {
  Peer holder(server.port());
  attach(holder);  // keeps serial 1 for the whole test
  Peer peer(server.port());
  uint16_t sequence = 1;
  // With serial 1 taken, kMaxSerial - 1 others are left, so this many rounds force the count to
  // start over. If the maximum were 10, nine rounds would use 2 to 10 and the tenth would have to
  // skip 1 and take 2 again.
  for (uint32_t round = 0; round < QNTudpServer::kMaxSerial; ++round) {
    peer.connect(5);
    server.step();
    QNTudpcommHeader header;
    std::string payload;
    ASSERT_TRUE(peer.receive(header, payload));
    QNTudpServerCli* client = server.clientAt(1);
    ASSERT_NE(nullptr, client);
    ASSERT_GE(client->serial(), 2u);
    ASSERT_LE(client->serial(), QNTudpServer::kMaxSerial);
    // Frees slot 1 for the next round. The sequence can stay 1 because each round is a new
    // connection that starts with a connect of sequence 0.
    peer.send(QNTudpcommHeader::kDisconnect, sequence, 0xFFFF, "", 1);
    server.step();
  }
  EXPECT_EQ(1u, server.clientAt(0)->serial());
}

// Waits until the hub's socket has something to read.
bool readable(QNTudpServer& server) {
  // poll only looks: the datagram stays queued for the drain that follows.
  pollfd p{server.socket().descriptor(), POLLIN, 0};
  return poll(&p, 1, 1000) == 1;
}

TEST_F(QNTudpServerTest, DrainHandlesEveryWaitingDatagramInOrderUpToItsLimit) {
  Peer peer(server.port());
  const int slot = attach(peer);
  auto* client = static_cast<TestClient*>(server.clientAt(slot));
  for (int i = 1; i <= 5; ++i) {
    peer.send(QNTudpcommHeader::kData, static_cast<uint16_t>(i), 0, "m" + std::to_string(i),
              static_cast<uint8_t>(slot));
  }
  // Loopback queues each datagram as it is sent.
  ASSERT_TRUE(readable(server));
  // Reaching the limit is no error. The two datagrams left over stay in the socket and come first
  // in the next pass.
  ASSERT_EQ(0, server.drain(kSecond, 3));
  EXPECT_EQ((std::vector<std::string>{"m1", "m2", "m3"}), client->messages);
  ASSERT_EQ(0, server.drain(kSecond, 64));
  EXPECT_EQ((std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"}), client->messages);
  EXPECT_EQ(0u, server.stats().lost);
  // Nothing waiting: the pass ends at once instead of waiting for a datagram.
  const int64_t before = QNFtickUs();
  EXPECT_EQ(0, server.drain(kSecond, 64));
  // Half a second is well below the one second that step would wait for a datagram.
  EXPECT_LT(QNFtickUs() - before, 500'000);
}

// More datagrams than one receiving call takes, from two clients, a stranger using the
// first client's slot and a runt among them: each is handled in its order with its own
// sender, a long one arrives whole, and the limit holds across the calls.
TEST_F(QNTudpServerTest, DrainKeepsOrderAndSendersAcrossBatches) {
  Peer first(server.port());
  Peer second(server.port());
  const int firstSlot = attach(first);
  const int secondSlot = attach(second);
  Peer stranger(server.port(), "127.0.0.2");
  std::vector<std::string> toFirst;
  std::vector<std::string> toSecond;
  uint16_t firstSequence = 0;
  uint16_t secondSequence = 0;
  int foreign = 0;
  int runts = 0;
  for (int i = 0; i < 45; ++i) {
    std::string text = "m" + std::to_string(i);
    // One long datagram in the middle shows that its neighbours in the same batch keep their own
    // length and content.
    if (i == 20) text += std::string(30000, 'x');
    // Of the 45, i = 4, 13, 22, 31 and 40 go to the stranger and 6, 17, 28 and 39 are runts. The
    // other 36 are split evenly, 18 to each client.
    if (i % 9 == 4) {
      stranger.send(QNTudpcommHeader::kData, 1, 0, text, static_cast<uint8_t>(firstSlot));
      ++foreign;
    } else if (i % 11 == 6) {
      first.sendRaw("runt");
      ++runts;
    } else if (i % 2 == 0) {
      // The sequence grows only for datagrams the client really sends, so the runts and the
      // stranger's leave no gap and the lost counter must end at 0.
      first.send(QNTudpcommHeader::kData, ++firstSequence, 0, text,
                 static_cast<uint8_t>(firstSlot));
      toFirst.push_back(text);
    } else {
      second.send(QNTudpcommHeader::kData, ++secondSequence, 0, text,
                  static_cast<uint8_t>(secondSlot));
      toSecond.push_back(text);
    }
  }
  // Each datagram ends in one of these events.
  auto count = [&](int event) {
    return std::count(server.events.begin(), server.events.end(), event);
  };
  auto handled = [&] {
    return count(QNTudpServer::kEvProcessed) + count(QNTudpServer::kEvForeign) +
           count(QNTudpServer::kEvRunt);
  };
  ASSERT_TRUE(readable(server));
  // Drops the events of the two handshakes, so the counts cover only the 45 datagrams.
  server.events.clear();
  // With batches of sixteen, 40 falls inside the third one: 16 + 16 + 8. The limit has to cut that
  // batch short without losing the remaining five.
  ASSERT_EQ(0, server.drain(kSecond, 40));
  ASSERT_EQ(40, handled());
  ASSERT_EQ(0, server.drain(kSecond, 64));
  ASSERT_EQ(45, handled());
  EXPECT_EQ(foreign, count(QNTudpServer::kEvForeign));
  EXPECT_EQ(runts, count(QNTudpServer::kEvRunt));
  EXPECT_EQ(toFirst, static_cast<TestClient*>(server.clientAt(firstSlot))->messages);
  EXPECT_EQ(toSecond, static_cast<TestClient*>(server.clientAt(secondSlot))->messages);
  EXPECT_EQ(0u, server.stats().lost);
}

// Traced by the next test: a handshake and three lone datagrams, each taken in a pass
// of its own, then twenty at once.
TEST_F(QNTudpServerTest, PassesOfOneAndOfTwenty) {
  Peer peer(server.port());
  peer.connect(5);
  ASSERT_TRUE(readable(server));
  ASSERT_EQ(0, server.drain(kSecond, 64));
  ASSERT_EQ(1, server.clientCount());
  uint16_t sequence = 0;
  for (int i = 0; i < 3; ++i) {
    peer.send(QNTudpcommHeader::kData, ++sequence, 0, "one", 0);
    // Waiting before each pass makes sure that it finds its one datagram; an early pass would end
    // empty and add a receiving call.
    ASSERT_TRUE(readable(server));
    ASSERT_EQ(0, server.drain(kSecond, 64));
  }
  // More than one batch of sixteen, so this pass needs a second call.
  for (int i = 0; i < 20; ++i) peer.send(QNTudpcommHeader::kData, ++sequence, 0, "many", 0);
  ASSERT_TRUE(readable(server));
  ASSERT_EQ(0, server.drain(kSecond, 64));
  EXPECT_EQ(23u, static_cast<TestClient*>(server.clientAt(0))->messages.size());
}

// A pass asks the socket once when one datagram is all there is, and again only after a
// full batch: four passes of one, then sixteen and four.
TEST(QNTudpServerCalls, APassReceivesWithOneCallPerBatch) {
  // Where strace is missing or not permitted the test is skipped, not failed.
  if (!qntest::straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  qntest::UnitRoot root;
  const std::string log = root.path() + "/strace.log";
  ASSERT_EQ(0, qntest::rerunUnderStrace("QNTudpServerTest.PassesOfOneAndOfTwenty",
                                        "recvfrom,recvmsg,recvmmsg", log));
  std::ifstream in(log);
  int batches = 0;
  int others = 0;
  for (std::string line; std::getline(in, line);) {
    // The name recvmmsg does not contain recvmsg, so no line can match both. A plain recv may be
    // traced as recvfrom, so the traced test must not use Peer::receive, which would count among
    // the others.
    if (line.find("recvmmsg(") != std::string::npos) {
      ++batches;
    } else if (line.find("recvfrom(") != std::string::npos ||
               line.find("recvmsg(") != std::string::npos) {
      ++others;
    }
  }
  EXPECT_EQ(6, batches);
  EXPECT_EQ(0, others);
}

TEST(QNTudpServerLife, DestroyingTheServerDetachesItsClients) {
  // Lives outside the block so that it can be read after the server is gone.
  std::vector<int> removals;
  {
    TestServer server(removals);
    ASSERT_EQ(0, server.listen(0));
    Peer peer(server.port());
    peer.connect(5);
    server.step();
    ASSERT_EQ(1, server.clientCount());
    // A second listen on a listening server fails and leaves the attached client in place.
    EXPECT_EQ(-1, server.listen(0));
  }
  // One entry only: the client is told once, with a code of its own for this case.
  EXPECT_EQ(std::vector<int>{QNNcorelinkError::kServerDestroyed}, removals);
}

TEST(QNTudpServerNames, EventNames) {
  EXPECT_STREQ("Server startup", QNTudpServer::eventName(0));
  // 11 is the last code with a name. Numbers on either side of the range give a fixed text, so a
  // caller can print any value.
  EXPECT_STREQ("Message from client", QNTudpServer::eventName(11));
  EXPECT_STREQ("Unknown event code", QNTudpServer::eventName(12));
  EXPECT_STREQ("Unknown event code", QNTudpServer::eventName(-1));
}

}  // namespace
