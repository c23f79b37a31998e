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
#include "support/TcpPeer.h"

namespace {

// The daemon's end of the connection.
class Daemon : public qntest::TcpPeer {
 public:
  // Read once, after the base class is constructed. The member hides the method of the same name,
  // so tests write daemon.port without parentheses.
  uint16_t port = TcpPeer::port();
};

// A driver connected to the daemon's end, which has accepted it.
void linkTo(QNTtlDriverTCP& d, Daemon& daemon) {
  d.setPort(daemon.port);
  // connect() returns before accept() is called because the kernel completes the handshake for a
  // listening socket; one thread can therefore play both ends.
  ASSERT_EQ(0, d.connect());
  ASSERT_TRUE(daemon.accept());
}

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
  // Relies on nothing listening on port 1 of this machine.
  refused.setPort(1);
  EXPECT_EQ(kTlConnectFailed, refused.connect());
  EXPECT_FALSE(refused.connected());
}

TEST(QNTtlDriverTCP, LargeBatchGoesOutWhole) {
  Daemon daemon;
  QNTtlDriverTCP d;
  linkTo(d, daemon);
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    // The daemon reads nothing until the loop is over, so some 51,000 bytes have to pass through
    // the socket buffers in order. Pins come from the low five bits, lowest first: i = 5 sends
    // HLHLL with DURATION:5, and i = 0 sends no duration.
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
  linkTo(d, daemon);
  daemon.closePeer();
  struct sigaction previous {};
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &previous);  // a raised SIGPIPE would end this test
  int r = 0;
  // The first sends can still succeed, since the closed peer is noticed once its reset has come
  // back; hence up to 50 tries.
  for (int i = 0; i < 50 && r == 0; ++i) r = d.queryVersion();
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(kTlNotSent, r);
  EXPECT_FALSE(d.connected()) << "a failed send closes the connection";
}

TEST(QNTtlDriverTCP, ReceiveAndClose) {
  Daemon daemon;
  QNTtlDriverTCP d;
  linkTo(d, daemon);
  // Zero looks once without waiting, a positive value limits the wait and -1 waits without a
  // limit.
  EXPECT_EQ(0, d.receive(0)) << "nothing there";
  EXPECT_EQ(0, d.receive(20'000));
  ASSERT_TRUE(daemon.write("VER TLRP:1\r\n"));
  // Ten characters plus CR and LF; nextLine() then returns 10 because the line end is not part of
  // the line.
  EXPECT_EQ(12, d.receive(1'000'000));
  char line[200];
  EXPECT_EQ(10, d.nextLine(line, sizeof line));
  daemon.write("SRC 1 PSNM:a\n");
  EXPECT_EQ(13, d.receive(-1));
  daemon.closePeer();
  // The closed state lasts: a further receive() reports it again, and the unlimited one does not
  // block.
  EXPECT_EQ(kTlClosed, d.receive(1'000'000));
  EXPECT_EQ(kTlClosed, d.receive(-1));
}

TEST(QNTtlDriverTCP, ExternalFillLeavesTheBytesUncommitted) {
  Daemon daemon;
  QNTtlDriverTCP d(true);
  linkTo(d, daemon);
  daemon.write("BEGIN\n");
  // With true passed to the constructor, receive() puts the bytes into the buffer but leaves
  // counting them to the caller. Until commitReceived(6) the line assembly does not see them.
  EXPECT_EQ(6, d.receive(1'000'000));
  EXPECT_EQ(0, d.receiveLength());
  EXPECT_EQ(0, d.commitReceived(6));
  char line[200];
  EXPECT_EQ(5, d.nextLine(line, sizeof line));
}

TEST(QNTtlDriverTCP, ReadReplies) {
  Daemon daemon;
  QNTtlDriverTCP d;
  linkTo(d, daemon);
  daemon.write("VER TLRP:1\nSRC 1 PSNM:\"a\" RTPE:0\nDST 1 NAME:b\n");
  QNTvector2<QNTtlReply> replies;
  ASSERT_EQ(0, d.readReplies(replies, 3));
  ASSERT_EQ(3, replies.count());
  EXPECT_EQ(QNTtlReply::kVersion, replies.at(0)->kind);
  EXPECT_EQ(QNTtlReply::kDestination, replies.at(2)->kind);
  daemon.write("HELLO\n");
  // The refused line is consumed: the next call gets to the line of 250 characters and does not
  // meet HELLO again.
  EXPECT_EQ(kTlUnknownReply, d.readReplies(replies, 1));
  daemon.write(std::string(250, 'x') + "\n");
  EXPECT_EQ(kTlTooLong, d.readReplies(replies, 1));
  // A new driver starts with an empty buffer, so the 1500 characters fill it exactly.
  QNTtlDriverTCP full;
  linkTo(full, daemon);
  daemon.write(std::string(1500, 'y'));
  EXPECT_EQ(kTlFull, full.readReplies(replies, 1)) << "no line end in a full buffer";
  daemon.closePeer();
  QNTtlDriverTCP closed;
  linkTo(closed, daemon);
  daemon.closePeer();
  EXPECT_EQ(kTlClosed, closed.readReplies(replies, 1));
}

}  // namespace
