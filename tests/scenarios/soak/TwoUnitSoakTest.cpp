// Calls by address in a row between two whole units with autoanswer on, alternately
// from A and from B: every call connects and ends normally, and the call engine's
// resident memory stays flat once the first calls have warmed it up. QN_SOAK_CALLS sets
// the number of calls (500 by default).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "scenarios/TwoUnits.h"
#include "support/CoreUnit.h"
#include "support/ProcessStats.h"

namespace qntest::scenario {
namespace {

int soakCalls() {
  const char* text = std::getenv("QN_SOAK_CALLS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 500;
}

TEST(TwoUnitSoak, HundredsOfAutoansweredCallsConnectAndEndWithFlatMemory) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(std::chrono::seconds(280)));
    return;
  }
  TwoUnits units;
  UnitSetup setupA{"studio-a", "public", "", {"G.722", "PCM"}, true};
  UnitSetup setupB{"studio-b", "public", "", {"PCM", "G.722"}, true};
  ASSERT_TRUE(units.up(setupA, setupB));
  const pid_t telephonyA = units.a.pidOf("telephony");
  const pid_t telephonyB = units.b.pidOf("telephony");
  const int calls = soakCalls();
  const int warmUp = calls / 10;
  long startA = 0, startB = 0;
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const bool fromA = std::getenv("QN_SOAK_ONE_WAY") != nullptr || i % 2 == 0;
    UnitDriver& caller = fromA ? *units.driverA : *units.driverB;
    UnitDriver& callee = fromA ? *units.driverB : *units.driverA;
    ASSERT_TRUE(caller.send(39, callCommand(kCall, addressUri(fromA ? kAddressB : kAddressA))));
    ASSERT_TRUE(waitState(caller, kConnected, nullptr, 10s));
    ASSERT_TRUE(waitState(callee, kConnected, nullptr, 10s));
    ASSERT_TRUE(caller.send(39, callCommand(kHangUp)));
    CallStatus endCaller, endCallee;
    ASSERT_TRUE(waitState(caller, kIdle, &endCaller, 10s));
    ASSERT_TRUE(waitState(callee, kIdle, &endCallee, 10s));
    ASSERT_EQ(0u, endCaller.cause);
    ASSERT_EQ(0u, endCallee.cause);
    if (i + 1 == warmUp) {
      startA = TwoUnits::residentKb(telephonyA);
      startB = TwoUnits::residentKb(telephonyB);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const long endA = TwoUnits::residentKb(telephonyA);
  const long endB = TwoUnits::residentKb(telephonyB);
  std::printf("%d calls in %.1f s; telephony resident kB A %ld -> %ld, B %ld -> %ld\n", calls,
              seconds, startA, endA, startB, endB);
  ASSERT_GT(startA, 0);
  ASSERT_GT(startB, 0);
  // The sanitizer's quarantine holds freed memory back: there its leak report at the
  // programs' exit stands for this check.
  if (!sanitizerBuild()) {
    EXPECT_LE(endA - startA, 256);
    EXPECT_LE(endB - startB, 256);
  }
  EXPECT_TRUE(units.a.hardware()->running());
  EXPECT_TRUE(units.b.hardware()->running());
}

}  // namespace
}  // namespace qntest::scenario
