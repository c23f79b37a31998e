// Connections of the server driven step by step on the test's own loop with plain
// sockets as peers: delivery to the right peer, idle closing on an injected clock,
// the request log, the error lines and the busy cases.
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "QNFTlib/http/QNThttpSC.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "ServerThread.h"
#include "support/UnitRoot.h"

namespace {

using httptest::TestServer;

// A peer socket, optionally bound to a local address and port first.
class Peer {
 public:
  Peer(uint16_t serverPort, const char* localAddress = nullptr, uint16_t localPort = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (localAddress != nullptr) {
      sockaddr_in local = address(localAddress, localPort);
      bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    sockaddr_in server = address("127.0.0.1", serverPort);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool ok() const { return connected_ && bound_; }
  void send(const std::string& bytes) const {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  QNTsockAddr local() const {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&name), &length);
    QNTsockAddr result;
    result.fromRaw(&name, length);
    return result;
  }
  // What has arrived without waiting; closed is set once the server closed.
  std::string drain(bool& closed) const {
    std::string got;
    char buffer[4096];
    closed = false;
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 0) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  // At most most bytes of what has arrived, without waiting; closed as for drain.
  std::string readSome(size_t most, bool& closed) const {
    std::string got(most, '\0');
    closed = false;
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return {};
    const ssize_t n = ::recv(fd_, got.data(), most, 0);
    closed = n <= 0;
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return got;
  }

 private:
  static sockaddr_in address(const char* text, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, text, &a.sin_addr);
    return a;
  }
  int fd_;
  bool connected_ = false;
  bool bound_ = true;
};

class HttpConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.setLog(&log_);
    port_ = httptest::startOnFreePort(server_, loop_);
    ASSERT_NE(port_, 0);
  }
  // Steps the loop until done() holds, for at most a few hundred steps.
  bool stepUntil(const std::function<bool()>& done) {
    QNTselLoop stepper(loop_);
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      timer_.setDeadline(loop_.now() + 10'000);
      (void)stepper.step(loop_.now());
    }
    return done();
  }

  // Bytes waiting on the server's end of the peer's connection, -1 without one.
  int unread(const Peer& peer) const {
    QNThttpSC* connection = server_.findConnection(peer.local());
    int waiting = -1;
    if (connection == nullptr ||
        ::ioctl(connection->socket().descriptor(), FIONREAD, &waiting) != 0)
      return -1;
    return waiting;
  }

  int64_t clock_ = 1'000'000;
  QNTselFDSET loop_{[this] { return clock_; }};
  httptest::Ticker timer_;
  TestServer server_;
  QNTastrs log_;
  uint16_t port_ = 0;

  void SetUpTimer() { loop_.addTim(&timer_, loop_.now() + 10'000); }
  // Steps until the server has closed the peer's connection (the test fails otherwise);
  // what arrived before.
  std::string answerUntilClosed(const Peer& peer) {
    bool closed = false;
    std::string got;
    EXPECT_TRUE(stepUntil([&] {
      got += peer.drain(closed);
      return closed;
    }));
    return got;
  }
};

TEST_F(HttpConnection, LaterResponseGoesToThePeerWithTheSameAddressAndPort) {
  SetUpTimer();
  const uint16_t shared = httptest::freePort();
  Peer first(port_, "127.0.0.1", shared);
  Peer second(port_, "127.0.0.2", shared);
  ASSERT_TRUE(first.ok() && second.ok());
  first.send("GET /one HTTP/1.0\r\n\r\n");
  second.send("GET /two HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(stepUntil([&] { return server_.responses == 2; }));
  EXPECT_EQ(std::string(log_.text()).find("did not generate") != std::string::npos, true);

  QNTsockAddr other = second.local();
  other.setPort(shared == 65535 ? 1 : shared + 1);
  auto* stray = new QNThttpRstring();
  EXPECT_EQ(server_.sendResponse(other, stray), QNNhttpError::kNoConnection);
  delete stray;
  EXPECT_EQ(server_.sendResponse(second.local(), nullptr), QNNhttpError::kNoData);

  auto* response = new QNThttpRstring();
  *response << "for two";
  response->setHeader(0, 2);
  ASSERT_EQ(server_.sendResponse(second.local(), response), 0);
  bool secondClosed = false;
  std::string got;
  ASSERT_TRUE(stepUntil([&] {
    got += second.drain(secondClosed);
    return secondClosed;
  }));
  EXPECT_TRUE(got.ends_with("\r\n\r\nfor two")) << got;
  bool firstClosed = false;
  EXPECT_EQ(first.drain(firstClosed), "");
  EXPECT_FALSE(firstClosed);
  EXPECT_TRUE(server_.hasConnection(first.local()));
  EXPECT_FALSE(server_.hasConnection(second.local()));
}

TEST_F(HttpConnection, IdleConnectionsAreClosed) {
  server_.setIdleTimeout(5'000'000);
  Peer quiet(port_);
  Peer busy(port_);
  quiet.send("GET / HTTP");
  busy.send("GET / HTTP");
  // Both accepted and their first bytes read while the clock still stands.
  ASSERT_TRUE(stepUntil(
      [&] { return server_.connectionCount() == 2 && unread(quiet) == 0 && unread(busy) == 0; }));
  clock_ += 3'000'000;
  busy.send("/1.0\r\nX: 1\r\n");
  bool closed = false;
  ASSERT_TRUE(stepUntil([&] {
    busy.drain(closed);
    return server_.findConnection(busy.local())->lastActivity() == clock_;
  }));
  clock_ += 2'500'000;
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 1; }));
  EXPECT_FALSE(server_.hasConnection(quiet.local()));
  EXPECT_TRUE(server_.hasConnection(busy.local()));
  quiet.drain(closed);
  EXPECT_TRUE(closed);
  clock_ += 5'000'000;
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 0; }));
}

// A new peer beyond the limit takes the place of the oldest connection whose request is
// still arriving; requests that are complete and waiting for their answer keep theirs.
TEST_F(HttpConnection, PeersBeyondTheConnectionLimitTakeThePlaceOfTheOldestUnfinishedRequest) {
  SetUpTimer();
  EXPECT_EQ(server_.maxConnections(), QNThttpServer::kDefaultMaxConnections);
  server_.setMaxConnections(3);
  Peer waiting(port_);
  waiting.send("GET /later HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(stepUntil([&] { return server_.responses == 1; }));
  Peer first(port_);
  Peer second(port_);
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 3; }));
  Peer third(port_);
  bool closed = false;
  ASSERT_TRUE(stepUntil([&] {
    first.drain(closed);
    return closed && server_.hasConnection(third.local());
  }));
  EXPECT_TRUE(server_.hasConnection(waiting.local()));
  EXPECT_TRUE(server_.hasConnection(second.local()));
  second.drain(closed);
  EXPECT_FALSE(closed);
  // The closed connection's late request is not served.
  EXPECT_EQ(server_.responses, 1);

  // With every request complete there is nothing to close: the new peer is refused.
  second.send("GET /later HTTP/1.0\r\n\r\n");
  third.send("GET /later HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(stepUntil([&] { return server_.responses == 3; }));
  Peer fourth(port_);
  ASSERT_TRUE(stepUntil([&] {
    fourth.drain(closed);
    return closed;
  }));
  EXPECT_EQ(server_.connectionCount(), 3);
  EXPECT_FALSE(server_.hasConnection(fourth.local()));
}

// One host other than the local one holds at most a quarter of the connections: its
// own oldest unfinished request makes room, not another host's; the local host is
// not counted.
TEST_F(HttpConnection, OneHostHoldsAtMostItsShare) {
  SetUpTimer();
  server_.setMaxConnections(8);
  ASSERT_EQ(server_.maxPerHost(), 2);
  Peer local1(port_), local2(port_), local3(port_);
  Peer other1(port_, "127.0.0.2"), other2(port_, "127.0.0.2");
  Peer third(port_, "127.0.0.3");
  ASSERT_TRUE(local1.ok() && other1.ok() && other2.ok() && third.ok());
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 6; }));
  Peer other3(port_, "127.0.0.2");
  bool closed = false;
  ASSERT_TRUE(stepUntil([&] {
    other1.drain(closed);
    return closed && server_.hasConnection(other3.local());
  }));
  for (const Peer* kept : {&local1, &local2, &local3, &other2, &third}) {
    EXPECT_TRUE(server_.hasConnection(kept->local()));
    kept->drain(closed);
    EXPECT_FALSE(closed);
  }
}

// The head must be complete within the deadline of the accept however steadily its
// lines come; a body must keep arriving; a complete request waiting for its answer has
// the idle time-out only.
TEST_F(HttpConnection, SlowHeadsAndStalledBodiesAreClosedWaitingRequestsStay) {
  SetUpTimer();
  server_.setIdleTimeout(60'000'000);
  Peer head(port_);
  Peer trickling(port_);
  Peer stalled(port_);
  Peer waiting(port_);
  const std::string post =
      "POST /up HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 400\r\n\r\n";
  head.send("GET / HTTP/1.0\r\n");
  trickling.send(post);
  stalled.send(post + "abc");
  waiting.send("GET /later HTTP/1.0\r\n\r\n");
  auto settled = [&] {
    return server_.connectionCount() == 4 && unread(head) == 0 && unread(trickling) == 0 &&
           unread(stalled) == 0 && server_.responses == 1;
  };
  ASSERT_TRUE(stepUntil(settled)) << log_.text();
  for (int second = 3; second <= 9; second += 3) {
    clock_ += 3'000'000;
    head.send("X-Slow: " + std::to_string(second) + "\r\n");
    trickling.send("0123456789");
    ASSERT_TRUE(stepUntil([&] { return unread(head) == 0 && unread(trickling) == 0; }));
  }
  EXPECT_EQ(server_.connectionCount(), 4);
  clock_ += 1'500'000;
  trickling.send("0123456789");
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 2; }));
  EXPECT_FALSE(server_.hasConnection(head.local()));
  EXPECT_FALSE(server_.hasConnection(stalled.local()));
  EXPECT_TRUE(server_.hasConnection(trickling.local()));
  EXPECT_TRUE(server_.hasConnection(waiting.local()));
  bool closed = false;
  head.drain(closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(server_.responses, 1);
}

TEST_F(HttpConnection, ParseErrorsAreLoggedAndClosedWithoutAnswer) {
  SetUpTimer();
  Peer peer(port_);
  peer.send("BREW /pot HTTP/1.0\r\n\r\n");
  EXPECT_EQ(answerUntilClosed(peer), "");
  const std::string line = log_.text();
  EXPECT_NE(line.find(" Error -7440 from myRequest.appendData()\n"), std::string::npos) << line;
  EXPECT_EQ(line.find("127.0.0.1:"), 21 - std::string(peer.local().toText()).size()) << line;
}

// Closed with the error line before any time passes, not by the idle time-out.
TEST_F(HttpConnection, UnfinishableMultipartPostsAreClosedAtOnce) {
  SetUpTimer();
  server_.setIdleTimeout(5'000'000);
  const std::string head = "POST /up HTTP/1.0\r\nContent-Type: multipart/form-data";
  const std::pair<std::string, const char*> cases[] = {
      {head + "\r\nContent-Length: 4\r\n\r\n--\r\n", " Error -7442 from myRequest.appendData()"},
      {head + "; boundary=B\r\nContent-Length: 12\r\n\r\n--B\r\n\r\nabcde",
       " Error -7448 from myRequest.appendData()"},
  };
  for (const auto& [request, error] : cases) {
    SCOPED_TRACE(error);
    log_.clear();
    Peer peer(port_);
    peer.send(request);
    EXPECT_EQ(answerUntilClosed(peer), "");
    EXPECT_NE(std::string(log_.text()).find(error), std::string::npos) << log_.text();
  }
}

TEST_F(HttpConnection, EarlyCloseAndBackToBackRequests) {
  SetUpTimer();
  server_.respond = [](QNThttpRequest&) {
    auto* response = new QNThttpRstring();
    response->setHeader(0, 2);
    return response;
  };
  {
    Peer early(port_);
    early.send("GET /half");
    ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 1; }));
  }
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 0; }));
  EXPECT_EQ(std::string(log_.text()), "");
  Peer twice(port_);
  twice.send("GET /1 HTTP/1.0\r\n\r\nGET /2 HTTP/1.0\r\n\r\n");
  bool closed = false;
  std::string got;
  ASSERT_TRUE(stepUntil([&] {
    got += twice.drain(closed);
    return closed;
  }));
  EXPECT_EQ(got, "");
  EXPECT_NE(std::string(log_.text()).find(" Error -7447 from myRequest.appendData()"),
            std::string::npos);
  EXPECT_EQ(server_.responses, 0);
}

TEST_F(HttpConnection, DataWhileTransmittingIsDroppedAndSendingGoesOn) {
  SetUpTimer();
  const std::string body(8 << 20, 'b');
  server_.respond = [&](QNThttpRequest&) {
    auto* response = new QNThttpRstring();
    *response << body.c_str();
    response->setHeader(0, 2);
    return response;
  };
  Peer peer(port_);
  peer.send("GET /big HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(stepUntil([&] { return server_.responses == 1; }));
  peer.send("unexpected");
  ASSERT_TRUE(stepUntil([&] {
    return std::string(log_.text()).find("Data received while transmitting") != std::string::npos;
  }));
  EXPECT_EQ(server_.findConnection(peer.local())->droppedBlocks(), 1);
  bool closed = false;
  std::string got;
  ASSERT_TRUE(stepUntil([&] {
    got += peer.drain(closed);
    return closed;
  }));
  EXPECT_TRUE(got.ends_with("\r\n\r\n" + body));
}

// An answer that fits the socket's buffer leaves in the loop step that completes its
// request: one step accepts, the next reads the request, answers and closes. One that
// does not fit goes on with the transmitter, byte for byte, to a peer that reads slowly.
TEST_F(HttpConnection, AnAnswerLeavesInTheStepOfItsRequestABigOneGoesOnForASlowReader) {
  SetUpTimer();
  std::string body = "small answer";
  server_.respond = [&](QNThttpRequest&) {
    auto* response = new QNThttpRstring();
    *response << body.c_str();
    response->setHeader(0, 2);
    return response;
  };
  const std::string header =
      "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\nContent-Type: "
      "text/plain\r\nContent-Length: ";
  QNTselLoop stepper(loop_);
  // A client asking to keep the connection gets it closed after the answer all the same.
  auto acceptAndAnswer = [&](const Peer& peer) {
    peer.send("GET /page HTTP/1.1\r\nHost: unit\r\nConnection: keep-alive\r\n\r\n");
    pollfd entry{server_.listeningSocket().descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    (void)stepper.step(loop_.now());
    ASSERT_EQ(server_.connectionCount(), 1);
    QNThttpSC* connection = server_.findConnection(peer.local());
    ASSERT_NE(connection, nullptr);
    // Small, so that the big answer cannot leave at once.
    const int small = 4096;
    ASSERT_EQ(connection->socket().setOption(SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    (void)stepper.step(loop_.now());
  };
  {
    Peer peer(port_);
    acceptAndAnswer(peer);
    EXPECT_EQ(server_.responses, 1);
    EXPECT_EQ(server_.connectionCount(), 0);
    bool closed = false;
    EXPECT_EQ(peer.drain(closed), header + "12\r\n\r\nsmall answer");
    EXPECT_TRUE(closed);
  }

  body.assign(3 << 20, '\0');
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
  Peer slow(port_);
  acceptAndAnswer(slow);
  EXPECT_EQ(server_.responses, 2);
  ASSERT_EQ(server_.connectionCount(), 1);
  EXPECT_TRUE(server_.findConnection(slow.local())->hasPending());
  bool closed = false;
  std::string got;
  ASSERT_TRUE(stepUntil([&] {
    for (int i = 0; i < 200 && !closed; ++i) got += slow.readSome(700, closed);
    return closed;
  }));
  EXPECT_EQ(got.size(), header.size() + 11 + body.size());
  EXPECT_TRUE(got == header + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(HttpConnection, ResponseWithoutHeaderClosesTheConnection) {
  SetUpTimer();
  server_.respond = [](QNThttpRequest&) { return new QNThttpRstring(); };
  Peer peer(port_);
  peer.send("GET / HTTP/1.0\r\n\r\n");
  bool closed = false;
  ASSERT_TRUE(stepUntil([&] {
    peer.drain(closed);
    return closed;
  }));
  // The line ends there: the next log statement starts a line of its own.
  EXPECT_NE(std::string(log_.text()).find(" Response has no HTTP header\n"), std::string::npos);
}

TEST_F(HttpConnection, RequestLogHidesCredentials) {
  SetUpTimer();
  qntest::UnitRoot root;
  server_.requestLogPath = root.real("/tmp/requests.log");
  server_.respond = [](QNThttpRequest&) {
    auto* response = new QNThttpRstring();
    response->setHeader(0, 2);
    return response;
  };
  Peer peer(port_);
  const std::string request = "GET / HTTP/1.0\r\nHost: u\r\nAuthorization: Basic YWRt";
  const std::string rest = "aW46czNjcmV0\r\nauthorization:Basic x\r\n\r\n";
  ASSERT_TRUE(stepUntil([&] { return server_.connectionCount() == 1; }));
  // The first block is taken on its own, so the masked value spans two blocks.
  clock_ += 1;
  peer.send(request);
  ASSERT_TRUE(
      stepUntil([&] { return server_.findConnection(peer.local())->lastActivity() == clock_; }));
  peer.send(rest);
  bool closed = false;
  ASSERT_TRUE(stepUntil([&] {
    peer.drain(closed);
    return closed;
  }));
  std::ifstream file(server_.requestLogPath, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "GET / HTTP/1.0\r\nHost: u\r\nAuthorization:" + std::string(23, '*') +
                        "\r\nauthorization:" + std::string(7, '*') + "\r\n\r\n");
}

TEST_F(HttpConnection, TakenConnectionLeavesTheServer) {
  SetUpTimer();
  QNTtcpSocket taken;
  server_.respond = [&](QNThttpRequest& request) {
    EXPECT_TRUE(request.takeConnection(taken));
    return nullptr;
  };
  Peer peer(port_);
  peer.send("GET /stream HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(stepUntil([&] { return taken.isOpen(); }));
  EXPECT_EQ(server_.connectionCount(), 0);
  EXPECT_EQ(taken.send("direct", 6, 0), 6);
  bool closed = false;
  std::string got;
  ASSERT_TRUE(stepUntil([&] {
    got += peer.drain(closed);
    return got == "direct";
  }));
  EXPECT_FALSE(closed);
  EXPECT_EQ(std::string(log_.text()).find("did not generate"), std::string::npos);
}

TEST(HttpServerLifetime, DeletingTheServerDeletesOpenConnections) {
  QNTselFDSET loop;
  auto server = std::make_unique<TestServer>();
  const uint16_t port = httptest::startOnFreePort(*server, loop);
  ASSERT_NE(port, 0);
  Peer a(port);
  Peer b(port);
  QNTselLoop stepper(loop);
  for (int i = 0; i < 200 && server->connectionCount() < 2; ++i) (void)stepper.step(loop.now());
  ASSERT_EQ(server->connectionCount(), 2);
  server.reset();
  bool closed = false;
  a.drain(closed);
  EXPECT_TRUE(closed);
}

}  // namespace
