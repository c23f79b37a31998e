// The meter stream of the web process in a whole web unit: meter_stream.py reads
// "/tlr/mtr" with raw sockets while it writes the meter block, and checks the header, the
// block texts, the intervals and the clients' lifetimes; the error lines of the stream
// are html's standard error.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "UnitScript.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

void runStream(WebUnit& unit, const std::string& scenario, std::chrono::seconds deadline) {
  runUnitScript(unit, "meter_stream.py", {scenario, std::to_string(unit.webPort())}, deadline);
}

TEST(MeterStream, HeaderBlocksIntervalsAndUnansweredPaths) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  runStream(unit, "texts", 120s);
  EXPECT_NE(std::string::npos, unit.htmlOut().find("html::tlClient: Not implemented\n"));
  EXPECT_TRUE(unit.html()->running());
}

TEST(MeterStream, DurationsTheThirtyThirdClientAndAStalledClient) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  WebUnit unit;
  runStream(unit, "lifetime", 200s);
  EXPECT_NE(std::string::npos,
            unit.htmlOut().find("html::tlClient: Failed to register meter client\n"));
  EXPECT_TRUE(unit.html()->running());
}

}  // namespace
}  // namespace qntest
