// The Ethernet test through the whole program, on veth pairs named eth0 and usb0 in
// the test's own network namespace: a link is up while both ends of its pair are.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProofrunUnit.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

bool farEnd(const std::string& port, bool up) { return ProofrunUnit::farEnd(port, up); }

bool cable(const std::string& port) { return ProofrunUnit::plugEthernet(port, false); }

TEST(ProofrunEthernet, BothLinksPassAfterTwentyChecksAndADropRestartsTheCount) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(cable("eth0"));
  ASSERT_TRUE(cable("usb0"));
  ASSERT_TRUE(farEnd("eth0", true));
  ProofrunUnit unit;
  unit.start({"run", "noanalog"});
  ASSERT_TRUE(unit.waitForLine("Ethernet     : LAN-ok   WAN-??", 10s));
  EXPECT_TRUE(qntest::staysFalse(
      "a pass with only eth0", [&] { return unit.hasLine("Ethernet     : OK"); }, 2s, 100ms));

  ASSERT_TRUE(farEnd("usb0", true));
  ASSERT_TRUE(unit.waitForLine("Ethernet     : LAN-ok   WAN-ok", 10s));
  // Half-way through the count the cable is pulled.
  EXPECT_TRUE(qntest::staysFalse(
      "a pass", [&] { return unit.hasLine("Ethernet     : OK"); }, 4s, 100ms));
  const size_t before = unit.lines().size();
  ASSERT_TRUE(farEnd("usb0", false));
  ASSERT_TRUE(qntest::waitUntil("the dropped link", [&] {
    const std::vector<std::string> now = unit.lines();
    for (size_t i = before; i < now.size(); ++i) {
      if (now[i] == "Ethernet     : LAN-ok   WAN-??") return true;
    }
    return false;
  }));
  ASSERT_TRUE(farEnd("usb0", true));
  const auto again = std::chrono::steady_clock::now();
  ASSERT_TRUE(unit.waitForLine("Ethernet     : OK", 20s));
  // Twenty checks half a second apart from the new link on, not the rest of the old count.
  EXPECT_GE(std::chrono::steady_clock::now() - again, 9000ms);
}

TEST(ProofrunEthernet, NoPortsReadAsNoLinks) {
  QN_IN_PRIVATE_NETWORK();
  ProofrunUnit unit;
  unit.start({"run", "noanalog"});
  EXPECT_TRUE(unit.waitForLine("Ethernet     : LAN-??   WAN-??", 10s));
}

}  // namespace
