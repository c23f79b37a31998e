// The port probe: a port held by another socket, of one type or both, is not bindable
// for that type; the probe leaves no socket behind.
#include <dirent.h>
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
