// The meter stream of the web process in a whole web unit: meter_stream.py reads
// "/tlr/mtr" with raw sockets while it writes the meter block, and checks the header, the
// block texts, the intervals and the clients' lifetimes; the error lines of the stream
// are html's standard error.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTsharedMem.h"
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

// The page script that draws the meters, run by node with a small DOM of its own against
// the real stream.
TEST(MeterStream, TheMetersScriptShowsTheStreamsValues) {
  QN_IN_PRIVATE_NETWORK();
  WebUnit unit;
  QNTsharedMem meters;
  ASSERT_EQ(0, meters.open(0x76135902, 16));
  // Words at offsets 0, 4, 8 and 12: the input line's two values, then the output line's.
  const uint32_t words[4] = {0xABCDC000u, 0x00007FFFu, 0x12340CCDu, 0};
  auto* block = static_cast<volatile uint32_t*>(meters.address);
  for (int i = 0; i < 4; ++i) block[i] = words[i];
  runUnitScript(unit, "meters_js.js",
                {QN_SOURCE_DIR "/app/html/htdocs/js/meters.js", std::to_string(unit.webPort()),
                 "-16384", "32767", "3277", "0"},
                60s, "node");
}

}  // namespace
}  // namespace qntest
