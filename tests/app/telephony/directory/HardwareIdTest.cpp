// The unit's hardware id from eth0, in a private network with a link named eth0
// and a chosen hardware address, compared with what `ip -j link` shows. The link is one
// end of a veth pair: this kernel has no dummy links.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/telephony/directory/HardwareId.h"
#include "platform/netif/NetControl.h"
#include "support/PrivateNetwork.h"
#include "support/UnitRoot.h"

namespace {

TEST(HardwareId, IsTheEth0AddressFirstByteMostSignificant) {
  const int status = qntest::runInPrivateNetwork([] {
    QN_CHILD_CHECK(hardwareId(platform::unitNetControl()) == 0);  // no eth0 yet
    int rc = -1;
    qntest::shellOutput(
        "ip link add eth0 type veth peer name eth0peer && ip link set eth0 address "
        "02:1a:2b:3c:4d:fe",
        &rc);
    QN_CHILD_CHECK(rc == 0);
    const uint64_t id = hardwareId(platform::unitNetControl());
    QN_CHILD_CHECK(id == 0x021A2B3C4DFEull);
    char shown[40];
    std::snprintf(shown, sizeof shown, "\"address\":\"%02x:%02x:%02x:%02x:%02x:%02x\"",
                  int(id >> 40 & 0xFF), int(id >> 32 & 0xFF), int(id >> 24 & 0xFF),
                  int(id >> 16 & 0xFF), int(id >> 8 & 0xFF), int(id & 0xFF));
    QN_CHILD_CHECK(qntest::shellOutput("ip -j link show eth0").find(shown) != std::string::npos);
    QN_CHILD_CHECK((id >> 48) == 0);
    return 0;
  });
  EXPECT_EQ(0, status);
}

}  // namespace

namespace {

// The request id of outgoing calls: the last four address bytes as they lie in memory.
TEST(HardwareId, RequestIdIsTheLastFourAddressBytesInMemoryOrder) {
  const uint8_t expected[4] = {0x2B, 0x3C, 0x4D, 0xFE};
  const uint32_t id = requestIdOf(0x021A2B3C4DFEull);
  EXPECT_EQ(0, std::memcmp(&id, expected, sizeof id));
  EXPECT_EQ(0u, requestIdOf(0));
  const int status = qntest::runInPrivateNetwork([] {
    QN_CHILD_CHECK(hardwareRequestId(platform::unitNetControl()) == 0);
    int rc = -1;
    qntest::shellOutput(
        "ip link add eth0 type veth peer name eth0peer && ip link set eth0 address "
        "02:00:00:00:99:01",
        &rc);
    QN_CHILD_CHECK(rc == 0);
    const uint8_t bytes[4] = {0x00, 0x00, 0x99, 0x01};
    const uint32_t read = hardwareRequestId(platform::unitNetControl());
    QN_CHILD_CHECK(std::memcmp(&read, bytes, sizeof read) == 0);
    return 0;
  });
  EXPECT_EQ(0, status);
}

}  // namespace
