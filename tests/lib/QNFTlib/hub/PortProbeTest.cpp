// The port probe: a port held by another socket, of one type or both, is not bindable
// for that type; the probe leaves no socket behind.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/hub/isPortBindable.h"
#include "support/HeldPort.h"

namespace {

using qntest::HeldPort;

int openDescriptors() {
  int n = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (::readdir(dir) != nullptr) ++n;
  ::closedir(dir);
  return n;
}

TEST(isPortBindable, PortsHeldByAnotherSocket) {
  struct Case {
    const char* what;
    bool tcpHeld;
    bool udpHeld;
  };
  const Case cases[] = {
      {"TCP held", true, false}, {"UDP held", false, true}, {"both held", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldPort held(c.tcpHeld, c.udpHeld);
    ASSERT_TRUE(held.held());
    const int before = openDescriptors();
    EXPECT_EQ(!c.tcpHeld, isPortBindable(held.port(), QNNportProbe::kStream));
    EXPECT_EQ(!c.udpHeld, isPortBindable(held.port(), QNNportProbe::kDatagram));
    EXPECT_EQ(before, openDescriptors());
  }
}

TEST(isPortBindable, FreePortsPortZeroAndBadTypes) {
  uint16_t port = 0;
  {
    HeldPort probe(true, true);
    port = probe.port();
  }
  const int before = openDescriptors();
  EXPECT_TRUE(isPortBindable(port, QNNportProbe::kStream));
  EXPECT_TRUE(isPortBindable(port, QNNportProbe::kDatagram));
  EXPECT_TRUE(isPortBindable(0, QNNportProbe::kStream));
  EXPECT_TRUE(isPortBindable(0, QNNportProbe::kDatagram));
  EXPECT_FALSE(isPortBindable(port, 77));
  EXPECT_EQ(before, openDescriptors());
}

}  // namespace

namespace {

// A port whose only user is a closed connection of an earlier server (TIME_WAIT on the
// server's side, which closed first) is taken for a plain bind but free for a server's
// bind with address reuse.
TEST(isPortBindableReusing, ClosingConnectionsOfAnEarlierServerDoNotCount) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ASSERT_EQ(0, ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, ::listen(listener, 1));
  ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
  const uint16_t port = ntohs(address.sin_port);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(0, ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address));
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  ::close(accepted);  // the server's side closes first and keeps TIME_WAIT
  ::close(listener);
  char byte = 0;
  (void)::read(client, &byte, 1);  // the end of the stream
  ::close(client);
  EXPECT_FALSE(isPortBindable(port, QNNportProbe::kStream));
  EXPECT_TRUE(isPortBindableReusing(port, QNNportProbe::kStream));
  HeldPort held(true, false, port);
  if (held.held()) {
    EXPECT_FALSE(isPortBindableReusing(port, QNNportProbe::kStream));
  }
}

}  // namespace
