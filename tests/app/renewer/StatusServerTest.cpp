// The least status server of the updater: it holds its port, closes every connection
// it accepts, and its loop ends only on the exact stop token from the local host.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/selterm/QNTselTermToken.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "renewer/update/QNTvknSwState.h"
#include "renewer/update/QNTvknSwWebthread.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

sockaddr_in endPoint(const char* address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// One datagram to the terminator's port from the given local address.
void sendFrom(const char* from, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  const sockaddr_in local = endPoint(from, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
  const sockaddr_in to = endPoint("127.0.0.1", 65535);
  EXPECT_EQ(
      sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
      static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Connects to port 80 and tells whether the server closed the connection (end of file).
bool closedByServer() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in to = endPoint("127.0.0.1", 80);
  bool closed = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    closed = poll(&ready, 1, 2000) == 1 && recv(fd, &byte, 1, 0) == 0;
  }
  close(fd);
  return closed;
}

TEST(StatusServer, HoldsItsPortClosesConnectionsAndStopsOnlyOnTheLocalToken) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  QNFptinit("PT-Main");
  QNTvknSwState steps;
  QNTvknSwWebthread web("Studio", "Orvane", &steps);
  ASSERT_EQ(web.start(80, 5, 0), 0);
  QNTvknSwWebthread second(nullptr, "Orvane", &steps);
  EXPECT_EQ(second.start(80, 5, 0), QNNnetError::kTcpCannotListen);
  ASSERT_EQ(web.run(), 0);

  EXPECT_TRUE(closedByServer());
  EXPECT_TRUE(closedByServer());
  const std::string token(kSelTermToken, QNVselTermTokenLength);
  ASSERT_EQ(token.size(), 9u);
  sendFrom("127.0.0.1", token.substr(0, 8));
  sendFrom("127.0.0.1", token + "!");
  sendFrom("127.0.0.1", "SelTerm??");
  sendFrom("127.0.0.2", token);  // another host's address
  EXPECT_TRUE(qntest::staysFalse(
      "the loop's end", [&] { return web.isFinished(); }, 300ms));
  EXPECT_TRUE(closedByServer());  // still serving
  EXPECT_EQ(web.accepted(), 3);

  EXPECT_EQ(web.terminator().sendToken(0x7F000001), 0);
  web.join();
  EXPECT_TRUE(web.isFinished());
  QNTsockAddr sender;
  EXPECT_TRUE(web.terminator().isStopped(&sender));
  EXPECT_TRUE(sender.isLoopback());
  // Port 80 is free again once the loop has ended; the terminator's port stays taken
  // until the server is destroyed, and its bind's code is the start's.
  QNTvknSwWebthread third(nullptr, "Orvane", &steps);
  EXPECT_EQ(third.start(80, 5, 0), QNNnetError::kBindFailed);
}

TEST(StatusServer, ANeverStartedServerIsJoinedAndDestroyedAtOnce) {
  QNFptinit("PT-Main");
  QNTvknSwState steps;
  QNTvknSwWebthread web(nullptr, "Orvane", &steps);
  web.join();
  EXPECT_FALSE(web.terminator().isStopped());
}

}  // namespace
