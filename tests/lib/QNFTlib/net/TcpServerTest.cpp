// TCP server and connections on a real select loop, with plain POSIX peers on loopback.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTtcpClient.h"
#include "QNFTlib/net/QNTtcpServer.h"
#include "QNFTlib/net/QNTtcpXmtData.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/select/QNTselTim.h"

namespace {

// Declared ahead because the two classes refer to each other. The connection's destructor is
// defined after the server class, as it needs the complete type to reach its set of live
// connections.
class EchoServer;

// Answers every chunk with "echo:" and the chunk; tells its server when it goes.
class EchoConnection : public QNTtcpClient {
 public:
  explicit EchoConnection(EchoServer& server) : server_(server) {}
  ~EchoConnection() override;
  void onData(const char* bytes, int count) override {
    // The chunk has to be followed by a zero byte that is not part of the count, so handlers may
    // treat it as a C string.
    EXPECT_EQ(bytes[count], '\0');
    std::string reply = "echo:" + std::string(bytes, static_cast<size_t>(count));
    // Counts the chunk alone, without the five characters of "echo:".
    received += reply.size() - 5;
    if (!silent) enqueue(new QNTtcpXmtData(reply.data(), static_cast<int32_t>(reply.size())));
  }
  size_t received = 0;
  bool silent = false;

 private:
  // The destructor uses this reference, so the server has to outlive its connections; the fixture
  // deletes those left over in TearDown().
  EchoServer& server_;
};

class EchoServer : public QNTtcpServer {
 public:
  // The peer is recorded before the decision, so refused ones are in the list too. Returning null
  // refuses the peer, and the server then closes its socket.
  QNTtcpClient* createConnection(const QNTsockAddr& peer) override {
    peers.push_back(peer);
    if (refuse) return nullptr;
    auto* connection = new EchoConnection(*this);
    connection->silent = silent;
    live.insert(connection);
    return connection;
  }
  void status(int code, QNTtcpClient* connection) override {
    statuses.push_back(code);
    // A connection is passed along with kStatusConnected and with no other code; refusals and
    // accept errors come with null.
    EXPECT_EQ(code == kStatusConnected, connection != nullptr);
  }
  // Connections enter when they are created and remove themselves when deleted, so the size of
  // this set tells the tests how many still exist.
  std::set<EchoConnection*> live;
  std::vector<int> statuses;
  std::vector<QNTsockAddr> peers;
  bool refuse = false;
  bool silent = false;
};

EchoConnection::~EchoConnection() { server_.live.erase(this); }

// A fixture with one loop and a server listening on a port that was free a moment ago.
class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another process may take the port between freePort() and start(), hence up to 20 tries. A
    // port_ of 0 means that none has worked yet.
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
      uint16_t candidate = freePort();
      if (server_.start(candidate, loop_, 128, QNTtcpSocket::kModeIPv4) == 0) port_ = candidate;
    }
    ASSERT_NE(port_, 0);
  }

  // Connections whose peers went without the loop running again are still open.
  void TearDown() override {
    while (!server_.live.empty()) delete *server_.live.begin();
  }

  // The zeroed address asks the kernel for a port and getsockname() reads the number back. The
  // socket is closed again so that the server can bind the port.
  static uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  int connectPeer() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the connection from the listen queue, so this returns before the loop
    // has accepted anything. That lets one thread play both sides.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  }

  // Steps the loop until done() holds, for at most five seconds.
  bool pump(const std::function<bool()>& done) {
    // The condition is tested before each step, so no step runs when it holds already. Reaching
    // the limit returns false, which the callers assert on.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    QNTselLoop stepper(loop_);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // Set again before each step. Many conditions read the peer's side, which the loop does not
      // watch; without the timer a step could sleep although the awaited bytes have arrived.
      timer_.setDeadline(loop_.now() + 10000);  // the wait never outlasts 10 ms
      (void)stepper.step(loop_.now());
    }
    return true;
  }

  // Whatever the peer can read now, without waiting.
  static std::string readNow(int fd) {
    std::string text;
    char buffer[65536];
    while (true) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      // Nothing to read yet, the end of the stream and an error all stop the reading alike. Tests
      // that need to recognise the end use peerSawEnd().
      if (n <= 0) return text;
      text.append(buffer, static_cast<size_t>(n));
    }
  }

  // The only connection, once the loop has accepted it.
  EchoConnection* acceptOne() {
    // Waits for exactly one live connection, so it fits only while no other is open. Gives null if
    // the wait runs out.
    return pump([&] { return server_.live.size() == 1; }) ? *server_.live.begin() : nullptr;
  }

  static void closeWithReset(int fd) {
    // Lingering with a time of 0 makes close() drop unsent data and send a reset in place of the
    // normal end.
    linger hard{1, 0};
    EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    ::close(fd);
  }

  static bool peerSawEnd(int fd) {
    char c;
    // Only an orderly end gives 0; no data yet and a reset both give -1. A waiting byte would be
    // consumed by this check.
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  }

  struct Tick : QNTselTim {
    int64_t onTimer(int64_t) override { return 0; }
  };

  // Members are destroyed in reverse order, so the server and the timer go before the loop they
  // are registered with. Keep the loop declared first.
  QNTselFDSET loop_;
  Tick timer_;
  EchoServer server_;
  uint16_t port_ = 0;

 public:
  TcpServerTest() { loop_.addTim(&timer_, 0); }
};

TEST(TcpXmtData, OffersConsumesAndEnds) {
  QNTtcpXmtData item("abcdef", 6);
  // Starts at -1 so that the checks show the count being written by data() itself.
  int32_t count = -1;
  ASSERT_NE(item.data(count), nullptr);
  EXPECT_EQ(count, 6);
  item.consume(2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.data(count)), 4), "cdef");
  EXPECT_EQ(count, 4);
  item.consume(5);  // more than is left ends the item
  EXPECT_EQ(item.data(count), nullptr);
  EXPECT_EQ(count, 0);

  QNTtcpXmtData dropped("xyz", 3);
  // A negative count ends the item whatever is left of it.
  dropped.consume(-1);
  EXPECT_EQ(dropped.data(count), nullptr);
}

TEST(TcpXmtData, EmptyItemsOfferNothing) {
  int32_t count = -1;
  EXPECT_EQ(QNTtcpXmtData(nullptr, 5).data(count), nullptr);
  EXPECT_EQ(QNTtcpXmtData("a", 0).data(count), nullptr);
  EXPECT_EQ(QNTtcpXmtData("a", -3).data(count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(TcpServerStatus, Texts) {
  // The codes are written as numbers to pin their values down, and the last three rows lie just
  // outside the known ones.
  const struct {
    int code;
    const char* text;
  } table[] = {
      {1, "Connected"},         {2, "Refused"},           {3, "Disconnect"},
      {-5697, "Cannot listen"}, {-5698, "Cannot accept"}, {-5699, "Server already running"},
      {0, "unknown"},           {4, "unknown"},           {-5700, "unknown"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.code);
    EXPECT_STREQ(QNTtcpServer::statusText(row.code), row.text);
  }
}

TEST_F(TcpServerTest, ManyClientsAreAnsweredAndClosed) {
  constexpr int kClients = 60;
  std::vector<int> peers;
  // All 60 connect before the loop runs for the first time, so they have to fit into the backlog
  // of 128 given in SetUp().
  for (int i = 0; i < kClients; ++i) peers.push_back(connectPeer());
  ASSERT_TRUE(pump([&] { return server_.live.size() == kClients; }));
  EXPECT_EQ(server_.statuses, std::vector<int>(kClients, QNTtcpServer::kStatusConnected));
  for (const QNTsockAddr& peer : server_.peers) EXPECT_TRUE(peer.isLoopback());

  for (int i = 0; i < kClients; ++i) {
    std::string text = "client " + std::to_string(i);
    ASSERT_EQ(::send(peers[i], text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  }
  std::vector<std::string> replies(kClients);
  ASSERT_TRUE(pump([&] {
    bool all = true;
    for (int i = 0; i < kClients; ++i) {
      // Read before the result is combined, so each peer is drained in each round even after
      // another was found incomplete. A reply may arrive in pieces and is collected across rounds.
      replies[i] += readNow(peers[i]);
      all = all && replies[i].size() == ("echo:client " + std::to_string(i)).size();
    }
    return all;
  }));
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(replies[i], "echo:client " + std::to_string(i));

  // Closing every second peer first shows that the other 30 connections are left alone.
  for (int i = 0; i < kClients; i += 2) ::close(peers[i]);
  ASSERT_TRUE(pump([&] { return server_.live.size() == kClients / 2; }));
  for (int i = 1; i < kClients; i += 2) ::close(peers[i]);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

TEST_F(TcpServerTest, PeerThatClosesAtOnceIsDeletedAfterConnecting) {
  ::close(connectPeer());
  // An empty set alone would also hold before the peer was accepted, so a status is required as
  // well. The later deletion reports no status of its own.
  ASSERT_TRUE(pump([&] { return !server_.statuses.empty() && server_.live.empty(); }));
  EXPECT_EQ(server_.statuses, std::vector<int>{QNTtcpServer::kStatusConnected});
}

TEST_F(TcpServerTest, ResettingClientIsDeletedAndOthersGoOn) {
  int resetter = connectPeer();
  int other = connectPeer();
  ASSERT_TRUE(pump([&] { return server_.live.size() == 2; }));
  ::send(resetter, "x", 1, 0);
  closeWithReset(resetter);
  ASSERT_TRUE(pump([&] { return server_.live.size() == 1; }));
  ASSERT_EQ(::send(other, "still", 5, 0), 5);
  std::string reply;
  // The condition adds to the text on each call and asks for equality, so surplus bytes would make
  // the wait run out.
  ASSERT_TRUE(pump([&] { return (reply += readNow(other)) == "echo:still"; }));
  ::close(other);
}

TEST_F(TcpServerTest, SendingToAResetPeerFailsQuietly) {
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  closeWithReset(peer);
  // Without MSG_NOSIGNAL this would end the test process with SIGPIPE.
  std::string block(256 * 1024, 'r');
  int result = 1;
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Sends may succeed until the reset is noticed. A result of 0 ends the loop too and then fails
  // the check below, which wants a real error.
  while (result > 0 && std::chrono::steady_clock::now() < limit)
    result = connection->sendRaw(block.data(), static_cast<int>(block.size()));
  EXPECT_LT(result, 0);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

TEST_F(TcpServerTest, LargeItemWaitsForTheTransmitter) {
  // Has to be set before the peer is accepted, since createConnection() copies the flag into the
  // new connection.
  server_.silent = true;
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  std::string big(8 * 1024 * 1024, '\0');
  // The pattern shifts every 251 bytes, so a lost, repeated or misplaced block shows up in the
  // comparison, which a constant fill would hide.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  connection->enqueue(new QNTtcpXmtData(big.data(), static_cast<int32_t>(big.size())));
  // Eight megabytes do not fit into the socket at once, so the item stays queued and the
  // connection is registered as a transmitter to send the rest when the socket is writable.
  EXPECT_EQ(connection->queuedCount(), 1);
  EXPECT_EQ(static_cast<QNTselXmt*>(connection)->loop(), &loop_);

  std::string got;
  ASSERT_TRUE(pump([&] {
    got += readNow(peer);
    return got.size() >= big.size();
  }));
  EXPECT_TRUE(got == big);
  // Once the queue is empty the transmitter has to leave the loop: an idle socket is nearly always
  // writable and would wake the loop without end.
  ASSERT_TRUE(pump([&] { return static_cast<QNTselXmt*>(connection)->loop() == nullptr; }));
  EXPECT_EQ(connection->queuedCount(), 0);
  ::close(peer);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

TEST_F(TcpServerTest, ShortReplyLeavesWithoutTheTransmitter) {
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  connection->enqueue(new QNTtcpXmtData("hi", 2));
  connection->enqueue(new QNTtcpXmtData(nullptr, 0));
  connection->enqueue(nullptr);
  // No loop step has run since enqueue(), so "hi" must have been sent from within the call. The
  // empty item and the null one must leave nothing queued either.
  EXPECT_EQ(connection->queuedCount(), 0);
  EXPECT_EQ(static_cast<QNTselXmt*>(connection)->loop(), nullptr);
  std::string got;
  ASSERT_TRUE(pump([&] { return (got += readNow(peer)) == "hi"; }));
  ::close(peer);
}

TEST_F(TcpServerTest, SendQueueAndClearQueue) {
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  QNTtcpXmtData item("direct", 6);
  // The item lives on the stack and is used again below, so sendQueue() must not keep or delete
  // it. 1 is the result for an item that went out completely.
  EXPECT_EQ(connection->sendQueue(item), 1);
  int32_t count = 0;
  EXPECT_EQ(item.data(count), nullptr);

  // A peer that reads nothing fills the socket; the rest of the items wait.
  std::string big(8 * 1024 * 1024, 'b');
  connection->enqueue(new QNTtcpXmtData(big.data(), static_cast<int32_t>(big.size())));
  connection->enqueue(new QNTtcpXmtData("tail1", 5));
  connection->enqueue(new QNTtcpXmtData("tail2", 5));
  EXPECT_EQ(connection->queuedCount(), 3);
  // With false the first item stays, as part of it has already been sent and the peer would
  // otherwise get a torn item; the two waiting behind it go. With true that one is dropped as
  // well.
  connection->clearQueue(false);
  EXPECT_EQ(connection->queuedCount(), 1);
  connection->clearQueue(true);
  EXPECT_EQ(connection->queuedCount(), 0);
  EXPECT_FALSE(connection->sendQueued());
  // Only the first six bytes are compared, because the part of the big item that the socket took
  // follows them.
  EXPECT_EQ(readNow(peer).substr(0, 6), "direct");
  ::close(peer);
}

TEST_F(TcpServerTest, RefusedPeerSeesTheEndAndServerGoesOn) {
  server_.refuse = true;
  int refused = connectPeer();
  ASSERT_TRUE(pump([&] { return server_.statuses.size() == 1; }));
  EXPECT_EQ(server_.statuses[0], QNTtcpServer::kStatusRefused);
  // The loop need not run any more: the server has already closed its side, and the poll waits up
  // to five seconds for the end to reach the peer.
  pollfd entry{refused, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 5000), 1);
  EXPECT_TRUE(peerSawEnd(refused));
  ::close(refused);

  server_.refuse = false;
  int accepted = connectPeer();
  ASSERT_TRUE(pump([&] { return server_.live.size() == 1; }));
  EXPECT_EQ(server_.statuses.back(), QNTtcpServer::kStatusConnected);
  ::close(accepted);
}

// A connection the loop cannot watch would never be read or closed: it is refused.
TEST_F(TcpServerTest, FullReceiverTableRefusesTheConnection) {
  struct Idle : QNTselRcv {
    bool onReceive(int64_t) override { return true; }
  };
  // Nothing is ever written to this pipe, so the fillers occupy places in the loop without
  // becoming ready.
  int idleFd[2];
  ASSERT_EQ(::pipe(idleFd), 0);
  std::vector<std::unique_ptr<Idle>> fillers;
  while (true) {
    auto filler = std::make_unique<Idle>();
    // A result of 0 means that the table is full. The listening server keeps its own place, so it
    // still notices the new peer.
    if (loop_.addRcv(filler.get(), idleFd[0]) == 0) break;
    fillers.push_back(std::move(filler));
  }
  int peer = connectPeer();
  ASSERT_TRUE(pump([&] { return !server_.statuses.empty(); }));
  EXPECT_EQ(server_.statuses, std::vector<int>{QNTtcpServer::kStatusRefused});
  // The connection had been created before the loop turned it down, so the empty set shows that it
  // was deleted and not leaked.
  EXPECT_TRUE(server_.live.empty());
  pollfd entry{peer, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 5000), 1);
  EXPECT_TRUE(peerSawEnd(peer));
  ::close(peer);
  // The fillers go first, so none of them outlives the descriptor it was registered with.
  fillers.clear();
  ::close(idleFd[0]);
  ::close(idleFd[1]);
}

// Out of descriptors the server pauses instead of spinning on the peer it cannot take,
// then takes it; what it accepts does not reach programs it starts.
TEST_F(TcpServerTest, OutOfDescriptorsPausesAcceptingThenGoesOn) {
  // One accepted connection first: the sanitizers check each virtual call's object once
  // and need a descriptor for it, which the tight limit below leaves none of.
  const int first = connectPeer();
  ASSERT_NE(acceptOne(), nullptr);
  ::close(first);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
  EXPECT_FALSE(server_.isAcceptPaused());
  server_.statuses.clear();
  // The peer takes a descriptor of its own, so it has to connect before the limit is lowered.
  int peer = connectPeer();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup() returns the lowest free number, so all smaller ones are in use. With the limit set to
  // it, say 9, only 0 to 8 are allowed and the next accept has to fail.
  const int lowestFree = ::dup(0);
  ::close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  // While the limit is tight the results are only stored. They are checked after it is restored,
  // since an assertion that returned early would leave the whole process without descriptors.
  const bool paused = pump([&] { return server_.isAcceptPaused(); });
  const size_t tries = server_.statuses.size();
  int steps = 0;
  // Runs five more steps. A server that had not paused would try the waiting peer again in each of
  // them and add further statuses.
  pump([&] { return ++steps > 5; });  // paused: the loop leaves the server alone
  const size_t triesAfter = server_.statuses.size();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_TRUE(paused);
  EXPECT_EQ(tries, 1u);
  EXPECT_EQ(triesAfter, tries);
  EXPECT_EQ(server_.statuses.front(), QNNnetError::kTcpCannotAccept);
  // The peer stayed in the kernel's queue during the pause, and the server takes it up again
  // without being restarted.
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  EXPECT_FALSE(server_.isAcceptPaused());
  EXPECT_NE(::fcntl(connection->socket().descriptor(), F_GETFD) & FD_CLOEXEC, 0);
  ::close(peer);
}

TEST_F(TcpServerTest, StartOnABusyPortFailsAndChangesNothing) {
  EchoServer second;
  QNTselFDSET otherLoop;
  EXPECT_EQ(second.start(port_, otherLoop, 4, QNTtcpSocket::kModeIPv4),
            QNNnetError::kTcpCannotListen);
  EXPECT_EQ(second.port(), 0);
  EXPECT_EQ(second.selectLoop(), nullptr);
  EXPECT_EQ(second.loop(), nullptr);
  // Stopping a server that is not running counts as success.
  EXPECT_EQ(second.stop(), 0);
}

TEST_F(TcpServerTest, StopLeavesTheLoopAndClosesTheSocket) {
  EXPECT_EQ(server_.port(), port_);
  EXPECT_EQ(server_.loop(), &loop_);
  EXPECT_EQ(server_.stop(), 0);
  EXPECT_EQ(server_.loop(), nullptr);
  EXPECT_FALSE(server_.listeningSocket().isOpen());
  EXPECT_EQ(server_.stop(), 0);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Asks the kernel rather than the object: a refused connect proves that nothing listens on the
  // port any longer.
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::close(fd);
}

TEST_F(TcpServerTest, StoppedServerLeavesConnectionsWorking) {
  int peer = connectPeer();
  ASSERT_TRUE(pump([&] { return server_.live.size() == 1; }));
  // Stopping takes away only the listener. Accepted connections have their own place in the loop
  // and live on until their peers close.
  server_.stop();
  ASSERT_EQ(::send(peer, "late", 4, 0), 4);
  std::string reply;
  ASSERT_TRUE(pump([&] { return (reply += readNow(peer)) == "echo:late"; }));
  ::close(peer);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

}  // namespace

namespace {

// Offers a header from memory, then the range [0, announced) of a file, the way a file
// response does; counts the calls of each kind.
class FileItem : public QNTtcpXmtDataBase {
 public:
  FileItem(int fd, int64_t announced) : fd_(fd), announced_(announced) {}
  const uint8_t* data(int32_t& count) override {
    ++dataCalls;
    count = static_cast<int32_t>(header_.size() - headerSent_);
    return count > 0 ? reinterpret_cast<const uint8_t*>(header_.data() + headerSent_) : nullptr;
  }
  // Each offer covers either header or file bytes, never both, so the count belongs to the header
  // until that is complete and to the file afterwards.
  void consume(int32_t n) override {
    if (n < 0) {
      ended = true;
    } else if (headerSent_ < header_.size()) {
      headerSent_ += static_cast<size_t>(n);
    } else {
      offset_ += n;
    }
  }
  int fileRange(int64_t& offset, int32_t& count) override {
    offset = offset_;
    // Offers at most 100000 bytes at a time, so the 3145745-byte file in the test below needs at
    // least 32 ranges. The minimum is taken in 64 bits before narrowing, so a large remainder
    // cannot overflow the count.
    count = static_cast<int32_t>(std::min<int64_t>(announced_ - offset_, 100000));
    // -1 says that there is no file range to send now: the header still has bytes to go, the item
    // was ended or the whole range is done.
    if (ended || headerSent_ < header_.size() || count <= 0) return -1;
    ++fileCalls;
    return fd_;
  }
  int dataCalls = 0;
  int fileCalls = 0;
  bool ended = false;

 private:
  std::string header_ = "head:";
  size_t headerSent_ = 0;
  // Borrowed, not closed here; the file has to stay open until the item has been sent or dropped.
  int fd_;
  int64_t announced_;
  int64_t offset_ = 0;
};

// A temporary file with the given bytes, removed with the object.
struct TempFile {
  explicit TempFile(const std::string& bytes) {
    // mkstemp() writes the final name over the X characters, so this must be an array that can be
    // changed and not a pointer to a literal.
    char name[] = "/tmp/tcp-file-XXXXXX";
    fd = ::mkstemp(name);
    path = name;
    // The write leaves the file position at the end. The file range test relies on that when it
    // checks that sending has not moved it.
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~TempFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  int fd;
  std::string path;
};

}  // namespace

TEST_F(TcpServerTest, OneReadinessAcceptsEveryPendingPeer) {
  constexpr int kPeers = 5;
  std::vector<int> peers;
  for (int i = 0; i < kPeers; ++i) peers.push_back(connectPeer());
  // Wait until the kernel has completed them all, then take a single loop step.
  pollfd entry{server_.listeningSocket().descriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 5000), 1);
  QNTselLoop stepper(loop_);
  (void)stepper.step(loop_.now());
  // Five statuses after one step show that the server accepts until the queue is empty, not one
  // peer for each readiness.
  EXPECT_EQ(server_.statuses, std::vector<int>(kPeers, QNTtcpServer::kStatusConnected));
  EXPECT_EQ(server_.live.size(), static_cast<size_t>(kPeers));
  // With none pending, the next readiness would find the server still listening.
  EXPECT_EQ(static_cast<QNTselRcv&>(server_).loop(), &loop_);
  for (int fd : peers) ::close(fd);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

TEST_F(TcpServerTest, FileRangesGoFromTheFileAndAShortFileEndsItsItem) {
  server_.silent = true;
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  std::string content(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + i / 509);
  TempFile whole(content);
  // Holds 1000 bytes while its item announces 5000, like a file that shrank after its length was
  // sent.
  TempFile shortened(content.substr(0, 1000));
  auto* first = new FileItem(whole.fd, static_cast<int64_t>(content.size()));
  // Announces more than its file holds: the item ends where the file does.
  auto* second = new FileItem(shortened.fd, 5000);
  connection->enqueue(first);
  connection->enqueue(second);
  connection->enqueue(new QNTtcpXmtData("end", 3));
  // After the short file the next item follows directly, without padding: 5 + 3145745 + 5 + 1000 +
  // 3 = 3146758 bytes.
  const std::string expected = "head:" + content + "head:" + content.substr(0, 1000) + "end";
  std::string got;
  ASSERT_TRUE(pump([&] {
    got += readNow(peer);
    return got.size() >= expected.size();
  }));
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(connection->queuedCount(), 0);
  // The file's own position is left where it was.
  EXPECT_EQ(::lseek(whole.fd, 0, SEEK_CUR), static_cast<off_t>(content.size()));
  ::close(peer);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

TEST_F(TcpServerTest, SendingAFileToAResetPeerFailsQuietly) {
  int peer = connectPeer();
  EchoConnection* connection = acceptOne();
  ASSERT_NE(connection, nullptr);
  closeWithReset(peer);
  TempFile file(std::string(256 * 1024, 'f'));
  // SIGPIPE would end the test process here: the first failure may still be the reset
  // itself, the ones after it are broken pipes.
  int result = 1;
  int failures = 0;
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Early calls may still succeed, so only failures are counted, up to the deadline. The loop is
  // not stepped meanwhile, which keeps the connection in place while its socket is used directly.
  while (failures < 3 && std::chrono::steady_clock::now() < limit) {
    result = connection->socket().sendFile(file.fd, 0, 256 * 1024);
    failures += result < 0 ? 1 : 0;
  }
  EXPECT_EQ(result, -1);
  ASSERT_TRUE(pump([&] { return server_.live.empty(); }));
}

// A server that listened once and then fails to move to a busy port keeps nothing: no
// socket that a later readiness could turn into a listener on a port nobody chose, and
// no registration with the loop.
TEST_F(TcpServerTest, AFailedMoveClosesTheOldSocketAndLeavesTheLoop) {
  EchoServer moving;
  QNTselFDSET otherLoop;
  int free = 0;
  // Looks for a port above the busy one on which this server can start, since the failed move
  // needs a server that has really listened before. The same object is started again after each
  // failure.
  for (int candidate = port_ + 1; candidate < port_ + 200 && free == 0; ++candidate) {
    if (moving.start(static_cast<uint16_t>(candidate), otherLoop, 4, QNTtcpSocket::kModeIPv4) == 0)
      free = candidate;
  }
  ASSERT_NE(free, 0);
  // Cleared so that the check below sees the errno of the failed start, which must survive the
  // closing of the old socket.
  errno = 0;
  EXPECT_EQ(moving.start(port_, otherLoop, 4, QNTtcpSocket::kModeIPv4),
            QNNnetError::kTcpCannotListen);
  EXPECT_EQ(errno, EADDRINUSE);
  EXPECT_FALSE(moving.listeningSocket().isOpen());
  EXPECT_EQ(moving.loop(), nullptr);
  EXPECT_EQ(moving.port(), 0);
  EXPECT_EQ(moving.selectLoop(), nullptr);
}
