// The unit's dump with the real call-control log server: the core's shutdown request has
// telephony ask the log server for its file, which lands gzip-compressed in /flash/conf.
#include <string>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

TEST(CoreDumpLog, TheShutdownDumpHasTheLogServerWriteTheTelephonyFile) {
  QN_IN_PRIVATE_NETWORK();
  qntest::NetUnit unit;
  ASSERT_TRUE(unit.start({}, qntest::NetUnit::Engine::real)) << unit.failure();
  const std::string gz = unit.core().root().real("/flash/conf/telephonyReboot.log.gz");
  {
    qntest::UnitNamespace::Scope in(unit.space());
    auto driver = unit.driver();
    ASSERT_TRUE(driver->send(1, ""));
  }
  EXPECT_TRUE(qntest::waitUntil(
      "the telephony log file",
      [&] { return !unit.core().root().readFile("/flash/conf/telephonyReboot.log.gz").empty(); },
      std::chrono::seconds(20)));
  int status = -1;
  qntest::commandOutput({"gzip", "-t", gz}, &status);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, qntest::commandOutput({"zcat", gz}).find("CIpTelephonyStateHdlr"));
}

}  // namespace
