// The built core's timing against silent clients and its shutdown, whether a client asks
// for it or the unit is stopped from outside by a signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/CoreUnit.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"

namespace {

using qntest::CoreUnit;
using qntest::RemoteShell;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLocalHost = 0x7F000001;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The first keep-alive the client gets is its first unanswered one; the pass 10 s later
// meets the limit only within the timer's jitter, so the client goes at the pass after.
TEST(CoreSupervision, ASilentClientIsDroppedAtTheThirdPassAfterItsFirstUnansweredKeepAlive) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  RemoteShell silent(kLocalHost);
  ASSERT_TRUE(silent.connect());
  ASSERT_TRUE(silent.waitPacket(QNTudpcommHeader::kKeepAlive, 7000));
  const Clock::time_point firstKeepAlive = Clock::now();
  ASSERT_TRUE(unit.log().waitFor("Core-1: Client Shell died!", std::chrono::seconds(25)));
  const double died = secondsSince(firstKeepAlive);
  EXPECT_GT(died, 14.0);
  EXPECT_LT(died, 17.0);
}

// Right after a five-second pass a client that stays attached holds the hub up for the
// grace of 3 s after the request, not until a later pass; every request sends the
// server-closed packet first and ends with the hub's own last lines.
TEST(CoreSupervision, ShutdownEndsThreeSecondsAfterTheRequestWhateverItsOrigin) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    const char* name;
    std::function<void(CoreUnit&, RemoteShell&)> request;
    const char* logLine;
  };
  const Case cases[] = {
      {"message 1", [](CoreUnit&, RemoteShell& shell) { shell.sendData(qntest::u32(1)); },
       "Server received shutdown request from client type 5"},
      {"SIGTERM", [](CoreUnit& unit, RemoteShell&) { ASSERT_TRUE(unit.program().signal(SIGTERM)); },
       "Server received shutdown request from signal SIGTERM"},
      {"SIGINT", [](CoreUnit& unit, RemoteShell&) { ASSERT_TRUE(unit.program().signal(SIGINT)); },
       "Server received shutdown request from signal SIGINT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreUnit unit;
    RemoteShell staying(kLocalHost);
    ASSERT_TRUE(staying.connect());
    ASSERT_TRUE(staying.waitPacket(QNTudpcommHeader::kKeepAlive, 7000));
    const Clock::time_point requested = Clock::now();
    c.request(unit, staying);
    EXPECT_TRUE(staying.waitPacket(QNTudpcommHeader::kServerClosed, 2000));
    EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
    const double ended = secondsSince(requested);
    EXPECT_GT(ended, 2.8);
    EXPECT_LT(ended, 4.2);
    EXPECT_TRUE(unit.log().waitFor(c.logLine));
    EXPECT_TRUE(unit.log().waitFor("Server terminated."));
    EXPECT_TRUE(unit.log().waitFor("Exiting."));
  }
}

}  // namespace
