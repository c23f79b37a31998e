// Interface control: on the simulated board against its simulated interfaces, and for
// real on a veth pair inside a private network namespace; the address listing against
// `ip -j addr`.
#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTlxIfcAddrs.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTnetIfc.h"
#include "platform/command/CommandRunner.h"
#include "platform/netif/NetControl.h"
#include "support/PrivateNetwork.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

// Whether a tool of the machine, run as an argument list, succeeded.
bool runs(const std::vector<std::string>& argv) {
  return platform::executeCommand(argv, {}).status == 0;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(NetIfcSim, ChangesGoToTheSimulatedInterfaceAndTheLog) {
  qntest::UnitRoot root;
  QNTnetIfc ifc;
  EXPECT_EQ(ifc.setAddr("eth7", 0x0A010203), 0);
  EXPECT_EQ(ifc.setNetmask("eth7", 0xFFFF0000), 0);
  EXPECT_EQ(ifc.getAddr("eth7"), 0x0A010203u);
  EXPECT_EQ(ifc.getNetmask("eth7"), 0xFFFF0000u);
  auto actions = root.actions();
  EXPECT_TRUE(contains(actions, "ifaddr eth7 10.1.2.3"));
  EXPECT_TRUE(contains(actions, "ifnetmask eth7 255.255.0.0"));
}

TEST(NetIfcSim, RestartCyclesOnlyTheSimulatedFlags) {
  qntest::UnitRoot root;
  QNTnetIfc ifc;
  EXPECT_EQ(ifc.restart("lo"), 1);
  auto actions = root.actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].rfind("ifflags lo down 0x", 0), 0u);
  EXPECT_EQ(actions[1].rfind("ifflags lo up 0x", 0), 0u);
  // The machine's own loopback is still up.
  EXPECT_NE(qntest::shellOutput("ip -j link show lo").find("\"UP\""), std::string::npos);
}

TEST(NetIfcSim, BadNamesAndMissingInterfaces) {
  qntest::UnitRoot root;
  QNTnetIfc ifc;
  for (const char* name : {static_cast<const char*>(nullptr), "", "sixteen-chars-xx"}) {
    EXPECT_EQ(ifc.setAddr(name, 1), QNNnetError::kBadArgument);
    EXPECT_EQ(ifc.setNetmask(name, 1), QNNnetError::kBadArgument);
    EXPECT_EQ(ifc.getAddr(name), 0u);
    EXPECT_EQ(ifc.getMac(name), 0u);
    EXPECT_EQ(ifc.linkUp(name), -1);
    EXPECT_EQ(ifc.restart(name), -1);
  }
  // A name that could leave the simulated interfaces' folder is refused.
  EXPECT_EQ(ifc.setAddr("../x", 1), QNNnetError::kInterfaceAddrFailed);
  EXPECT_EQ(ifc.linkUp("nosuchif9"), -3);
  EXPECT_EQ(ifc.restart("nosuchif9"), -3);
  EXPECT_EQ(ifc.getAddr("nosuchif9"), 0u);
  EXPECT_TRUE(root.actions().empty());
}

// Every IPv4 and IPv6 address of the listing as "name family hex-bytes" lines.
std::set<std::string> listingOf(const QNTlxIfcAddrs& addresses) {
  std::set<std::string> lines;
  for (int i = 0; i < addresses.count(); ++i) {
    const QNTlxIfcAddrs::IFI* entry = addresses.at(i);
    if (!entry->isIPv4() && !entry->isIPv6()) continue;
    char hex[40] = {};
    if (entry->isIPv4()) {
      uint32_t a = 0;
      EXPECT_EQ(entry->getIPv4(a, entry->name()), 1);
      std::snprintf(hex, sizeof hex, "%08x", a);
    } else {
      uint8_t b[16];
      EXPECT_EQ(entry->getIPv6(b, nullptr), 1);
      for (int k = 0; k < 16; ++k) std::snprintf(hex + 2 * k, 3, "%02x", b[k]);
    }
    lines.insert(std::string(entry->name()) + (entry->isIPv4() ? " inet " : " inet6 ") + hex);
  }
  return lines;
}

// The same lines from `ip -j addr`, read by python3's json and ipaddress modules.
std::set<std::string> ipListing() {
  std::string out = qntest::shellOutput(
      "ip -j addr | python3 -c '\n"
      "import json, sys, ipaddress\n"
      "for i in json.load(sys.stdin):\n"
      "  for a in i.get(\"addr_info\", []):\n"
      "    if a[\"family\"] not in (\"inet\", \"inet6\"): continue\n"
      "    name = a.get(\"label\", i[\"ifname\"]) if a[\"family\"] == \"inet\" else i[\"ifname\"]\n"
      "    print(name, a[\"family\"], ipaddress.ip_address(a[\"local\"]).packed.hex())'");
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(LxIfcAddrs, ListingMatchesIpAddr) {
  QNTlxIfcAddrs addresses;
  ASSERT_EQ(addresses.refresh(), 1);
  std::set<std::string> expected = ipListing();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(listingOf(addresses), expected);
  EXPECT_EQ(addresses.ipv4Addr("lo"), 0x7F000001u);
  EXPECT_EQ(QNTlxIfcAddrs::ip4AddrOf("lo"), 0x7F000001u);
  EXPECT_EQ(QNTlxIfcAddrs::ip4AddrOf(""), 0u);
  EXPECT_FALSE(QNTlxIfcAddrs::ip6AddrOf("").isSet());
  EXPECT_FALSE(QNTlxIfcAddrs::ip6AddrOf(nullptr).isSet());
  EXPECT_EQ(addresses.ipv4Addr("nosuchif9"), 0u);
  EXPECT_NE(addresses.ipv4Addr(nullptr), 0u);
  ASSERT_EQ(addresses.refresh(), 1);  // a second read replaces the first
  EXPECT_EQ(listingOf(addresses), expected);
}

TEST(LxIfcAddrs, EntryAccessors) {
  QNTlxIfcAddrs addresses;
  ASSERT_EQ(addresses.refresh(), 1);
  int checked = 0;
  for (int i = 0; i < addresses.count(); ++i) {
    const QNTlxIfcAddrs::IFI* entry = addresses.at(i);
    QNTsockAddr a;
    if (!entry->isIPv4() && !entry->isIPv6()) {
      EXPECT_EQ(entry->getSockAddr(a, nullptr), 0);
      EXPECT_FALSE(entry->sockAddr().hasFamily());
      continue;
    }
    EXPECT_EQ(entry->getSockAddr(a, entry->name()), 1);
    EXPECT_EQ(a.port(), 0);
    EXPECT_EQ(entry->getSockAddr(a, "nosuchif9"), 0);
    uint32_t v4 = 0;
    EXPECT_EQ(entry->getIPv4(v4, nullptr), entry->isIPv4() ? 1 : 0);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Real changes, on a veth pair that exists only inside the child's own network.
TEST(NetIfcUnit, ChangesAVethInsideAPrivateNetwork) {
  int status = qntest::runInPrivateNetwork([] {
    QN_CHILD_CHECK(runs({"ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"}));
    QNTnetIfc ifc(platform::unitNetControl());
    QN_CHILD_CHECK(ifc.setAddr("v0", 0x0A090807) == 0);
    QN_CHILD_CHECK(ifc.setNetmask("v0", 0xFFFFFF00) == 0);
    QN_CHILD_CHECK(ifc.getAddr("v0") == 0x0A090807u);
    QN_CHILD_CHECK(ifc.getNetmask("v0") == 0xFFFFFF00u);
    QN_CHILD_CHECK(
        qntest::shellOutput("ip -j addr show v0").find("\"local\":\"10.9.8.7\",\"prefixlen\":24") !=
        std::string::npos);
    QN_CHILD_CHECK(ifc.linkUp("v0") == 0);
    QN_CHILD_CHECK(ifc.restart("v0") == 0);  // up, but its peer is down: not running
    QN_CHILD_CHECK(runs({"ip", "link", "set", "v1", "up"}));
    // The kernel marks a link running from its link-watch work, a moment after it comes
    // up: a restart reports running once that has caught up.
    QN_CHILD_CHECK(
        qntest::waitUntil("v0 running after a restart", [&] { return ifc.restart("v0") == 1; }));
    QN_CHILD_CHECK(ifc.linkUp("v0") == 1);
    QN_CHILD_CHECK(ifc.setAddr("nosuchif9", 1) == QNNnetError::kInterfaceAddrFailed);

    char mac[32];
    const uint64_t value = ifc.getMac("v0");
    std::snprintf(mac, sizeof mac, "\"address\":\"%02x:%02x:%02x:%02x:%02x:%02x\"",
                  int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF),
                  int(value >> 24 & 0xFF), int(value >> 32 & 0xFF), int(value >> 40 & 0xFF));
    QN_CHILD_CHECK(value != 0);
    QN_CHILD_CHECK(qntest::shellOutput("ip -j link show v0").find(mac) != std::string::npos);

    QNTlxIfcAddrs addresses;
    QN_CHILD_CHECK(addresses.refresh() == 1);
    QN_CHILD_CHECK(addresses.ipv4Addr("v0") == 0x0A090807u);
    QN_CHILD_CHECK(addresses.ipv4Addr("lo") == 0x7F000001u);
    QN_CHILD_CHECK(listingOf(addresses) == ipListing());
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
