// The routing-daemon driver over TCP against a listener of the test on 127.0.0.1:
// connect errors, whole sends, a send after the daemon closed (no SIGPIPE, the
// connection closed), receives with and without a time-out, and reading replies.
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/tessline/QNTtlDriverErrors.h"
#include "QNFTlib/tessline/QNTtlDriverTCP.h"

namespace {

class Daemon {
 public:
  Daemon() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t n = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~Daemon() {
    closePeer();
    close(listener_);
  }
  void accept() { peer_ = ::accept(listener_, nullptr, nullptr); }
  void closePeer() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
  }
  void write(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(peer_, bytes.data(), bytes.size(), 0));
  }
  // What arrived so far, waiting for at least count bytes.
  std::string read(size_t count) {
    std::string got;
    char buffer[65536];
    while (got.size() < count) {
      const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  uint16_t port = 0;

 private:
  int listener_ = -1;
  int peer_ = -1;
};

TEST(QNTtlDriverTCP, ConnectErrors) {
  Daemon daemon;
  QNTtlDriverTCP d;
  EXPECT_EQ(-1, d.close()) << "the descriptor when none is open";
  EXPECT_EQ(kTlNotSent, d.sendLine("VER\n"));
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect("127.0.0.1"));
  EXPECT_EQ(kTlAlreadyConnected, d.connect());
  EXPECT_EQ(0, d.close());
  EXPECT_FALSE(d.connected());
  QNTtlDriverTCP refused;
  refused.setPort(1);
  EXPECT_EQ(kTlConnectFailed, refused.connect());
  EXPECT_FALSE(refused.connected());
}

TEST(QNTtlDriverTCP, LargeBatchGoesOutWhole) {
  Daemon daemon;
  QNTtlDriverTCP d;
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect());
  daemon.accept();
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(0, d.setGpiPins(1, static_cast<uint32_t>(i), 0x1F, i));
    char line[64];
    std::snprintf(line, sizeof line, "GPI 1 ");
    expected += line;
    for (int p = 0; p < 5; ++p) expected += (i >> p) & 1 ? 'H' : 'L';
    expected += i >= 1 ? " DURATION:" + std::to_string(i) + "\n" : "\n";
  }
  EXPECT_EQ(expected, daemon.read(expected.size()));
}

TEST(QNTtlDriverTCP, SendAfterTheDaemonClosedFailsWithoutSignal) {
  Daemon daemon;
  QNTtlDriverTCP d;
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect());
  daemon.accept();
  daemon.closePeer();
  struct sigaction previous {};
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &previous);  // a raised SIGPIPE would end this test
  int r = 0;
  for (int i = 0; i < 50 && r == 0; ++i) r = d.queryVersion();
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(kTlNotSent, r);
  EXPECT_FALSE(d.connected()) << "a failed send closes the connection";
}

TEST(QNTtlDriverTCP, ReceiveAndClose) {
  Daemon daemon;
  QNTtlDriverTCP d;
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect());
  daemon.accept();
  EXPECT_EQ(0, d.receive(0)) << "nothing there";
  EXPECT_EQ(0, d.receive(20'000));
  daemon.write("VER TLRP:1\r\n");
  EXPECT_EQ(12, d.receive(1'000'000));
  char line[200];
  EXPECT_EQ(10, d.nextLine(line, sizeof line));
  daemon.write("SRC 1 PSNM:a\n");
  EXPECT_EQ(13, d.receive(-1));
  daemon.closePeer();
  EXPECT_EQ(kTlClosed, d.receive(1'000'000));
  EXPECT_EQ(kTlClosed, d.receive(-1));
}

TEST(QNTtlDriverTCP, ExternalFillLeavesTheBytesUncommitted) {
  Daemon daemon;
  QNTtlDriverTCP d(true);
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect());
  daemon.accept();
  daemon.write("BEGIN\n");
  EXPECT_EQ(6, d.receive(1'000'000));
  EXPECT_EQ(0, d.receiveLength());
  EXPECT_EQ(0, d.commitReceived(6));
  char line[200];
  EXPECT_EQ(5, d.nextLine(line, sizeof line));
}

TEST(QNTtlDriverTCP, ReadReplies) {
  Daemon daemon;
  QNTtlDriverTCP d;
  d.setPort(daemon.port);
  ASSERT_EQ(0, d.connect());
  daemon.accept();
  daemon.write("VER TLRP:1\nSRC 1 PSNM:\"a\" RTPE:0\nDST 1 NAME:b\n");
  QNTvector2<QNTtlReply> replies;
  ASSERT_EQ(0, d.readReplies(replies, 3));
  ASSERT_EQ(3, replies.count());
  EXPECT_EQ(QNTtlReply::kVersion, replies.at(0)->kind);
  EXPECT_EQ(QNTtlReply::kDestination, replies.at(2)->kind);
  daemon.write("HELLO\n");
  EXPECT_EQ(kTlUnknownReply, d.readReplies(replies, 1));
  daemon.write(std::string(250, 'x') + "\n");
  EXPECT_EQ(kTlTooLong, d.readReplies(replies, 1));
  QNTtlDriverTCP full;
  full.setPort(daemon.port);
  ASSERT_EQ(0, full.connect());
  daemon.accept();
  daemon.write(std::string(1500, 'y'));
  EXPECT_EQ(kTlFull, full.readReplies(replies, 1)) << "no line end in a full buffer";
  daemon.closePeer();
  QNTtlDriverTCP closed;
  closed.setPort(daemon.port);
  ASSERT_EQ(0, closed.connect());
  daemon.accept();
  daemon.closePeer();
  EXPECT_EQ(kTlClosed, closed.readReplies(replies, 1));
}

}  // namespace
