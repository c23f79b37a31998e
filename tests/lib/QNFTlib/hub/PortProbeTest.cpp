// The port probe: a port held by another socket, of one type or both, is not bindable
// for that type; the probe leaves no socket behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "QNFTlib/hub/isPortBindable.h"

namespace {

// A socket of the type bound to a port the system picks on the any-address.
class HeldPort {
 public:
  explicit HeldPort(int type, uint16_t port = 0) : fd_(::socket(AF_INET, type, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (type == SOCK_STREAM) ::listen(fd_, 1);
  }
  ~HeldPort() { ::close(fd_); }
  bool bound() const { return bound_; }
  uint16_t port() const { return port_; }

 private:
  int fd_;
  bool bound_ = false;
  uint16_t port_ = 0;
};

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
  const Case cases[] = {{"TCP held", true, false}, {"UDP held", false, true}, {"both held", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldPort first(c.tcpHeld ? SOCK_STREAM : SOCK_DGRAM);
    ASSERT_TRUE(first.bound());
    const uint16_t port = first.port();
    std::unique_ptr<HeldPort> second;
    if (c.tcpHeld && c.udpHeld) {
      second = std::make_unique<HeldPort>(SOCK_DGRAM, port);
      ASSERT_TRUE(second->bound());
    }
    const int before = openDescriptors();
    EXPECT_EQ(!c.tcpHeld, isPortBindable(port, QNNportProbe::kStream));
    EXPECT_EQ(!c.udpHeld, isPortBindable(port, QNNportProbe::kDatagram));
    EXPECT_EQ(before, openDescriptors());
  }
}

TEST(isPortBindable, FreePortsPortZeroAndBadTypes) {
  uint16_t port = 0;
  {
    HeldPort probe(SOCK_STREAM);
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
