// The meter stream of the web process in a whole web unit: meter_stream.py reads
// "/tlr/mtr" with raw sockets while it writes the meter block, and checks the header, the
// block texts, the intervals and the clients' lifetimes; the error lines of the stream
// are html's standard error.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// The scenario's exit status is 0 when its checks held; its output is in the message.
void runStream(WebUnit& unit, const std::string& scenario, std::chrono::seconds deadline) {
  const std::string output = "/var/log/meter_stream_" + scenario + ".txt";
  const pid_t pid = spawn({"python3", QN_SOURCE_DIR "/tests/app/html/unit/meter_stream.py",
                           scenario, std::to_string(unit.webPort())},
                          unit.root().real(output).c_str(), true);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(0, waitChild(pid, deadline)) << unit.root().readFile(output) << unit.htmlOut();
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
