// The network page's ping test in a running web unit inside the test's private network:
// ten echo requests 200 ms apart and the result table about 2.8 s later, a destination
// with no host behind it, the texts of a refused start, and a web process without the
// right to open raw sockets.
#include <chrono>
#include <future>
#include <linux/capability.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSysvarUpdate = 15;
constexpr const char* kNoHost = "10.99.0.2";

// The body of a ping request with the unit's credentials ("" when nothing answered).
std::string ping(const std::string& destination) {
  return commandOutput({"curl", "-s", "-g", "--max-time", "10", "-u", "admin:s3cret",
                        "http://127.0.0.1:80/ping?sPING=" + destination});
}

std::string resultTable(const std::string& destination, int replies) {
  const std::string cell = "</td><td style='text-align: right;'>";
  return "<table class='wrapper'><tr><td style='text-align: center; font-weight: bold;' "
         "colspan=2>Results</td></tr>\r\n<tr><td style='text-align: left'>Ping destination:" +
         cell + destination + "</td></tr>\r\n<tr><td style='text-align: left'>Pings sent:" + cell +
         "10</td></tr>\r\n<tr><td style='text-align: left'>Ping responses received:" + cell +
         std::to_string(replies) + "</td></tr>\r\n</table>";
}

std::string refusal(const char* text) {
  return std::string("<span class='wrapper bold red'>") + text + "</span>";
}

class WebPing : public ::testing::Test {
 protected:
  void start() {
    unit_ = std::make_unique<WebUnit>();
    UnitDriver& shell = unit_->driver();
    ASSERT_TRUE(shell.attached());
    const std::string password = u32(0) + u32('s') + std::string("s3cret") + '\0';
    ASSERT_TRUE(shell.send(kSysvarUpdate, password));
    ASSERT_TRUE(waitUntil(
        "the password in html",
        [] { return ping("x").find("hostnames are not allowed") != std::string::npos; }, 10s));
  }
  // A veth pair whose first end holds an address of the test subnet; nothing answers
  // behind it.
  static void lonelySubnet() {
    int status = -1;
    (void)shellOutput(
        "ip link set lo up && ip link add vping0 type veth peer name vping1 && ip addr add "
        "10.99.0.1/24 "
        "dev vping0 && ip link set vping0 up && ip link set vping1 up",
        &status);
    ASSERT_EQ(0, status);
  }
  std::unique_ptr<WebUnit> unit_;
};

TEST_F(WebPing, TenEchoesOfTheLoopbackAnsweredAfterAboutTwoPointEightSeconds) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start());
  UnitRoot& root = unit_->root();
  Capture capture("lo", "icmp or udp port 9", root.real("/ping.pcapng"));
  ASSERT_TRUE(capture.started()) << capture.output();
  const auto begin = Clock::now();
  const std::string body = ping("127.0.0.1");
  const auto took = Clock::now() - begin;
  EXPECT_EQ(resultTable("127.0.0.1", 10), body);
  EXPECT_GE(took, 2700ms);
  EXPECT_LT(took, 6s);
  capture.stop();
  const std::vector<std::string> requests =
      capture.fields("icmp.type == 8", {"frame.time_relative", "icmp.ident_le", "icmp.seq_le"});
  ASSERT_EQ(10u, requests.size()) << capture.output();
  std::string ident;
  double previous = -1;
  for (size_t i = 0; i < requests.size(); ++i) {
    std::istringstream fields(requests[i]);
    double time = 0;
    std::string id, seq;
    fields >> time >> id >> seq;
    if (i == 0) ident = id;
    EXPECT_EQ(ident, id) << requests[i];
    EXPECT_EQ(std::to_string(i), seq.substr(0, seq.find(','))) << requests[i];
    if (previous >= 0) {
      EXPECT_GE(time - previous, 0.18) << requests[i];
    }
    previous = time;
  }
}

TEST_F(WebPing, NoHostBehindTheAddressGivesNoReply) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(lonelySubnet());
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(resultTable(kNoHost, 0), ping(kNoHost));
}

TEST_F(WebPing, HostNamesAndASecondTestAreRefusedAtOnce) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(lonelySubnet());
  ASSERT_NO_FATAL_FAILURE(start());
  auto first = std::async(std::launch::async, [] { return ping(kNoHost); });
  // The first request waits on its connection while its test runs.
  ASSERT_TRUE(waitUntil(
      "the first request parked",
      [] {
        const std::string out =
            commandOutput({"ss", "-Htn", "state", "established", "( sport = :80 )"});
        return !out.empty();
      },
      2s));
  const auto begin = Clock::now();
  EXPECT_EQ(refusal("A ping test is already in progress!"), ping("127.0.0.1"));
  EXPECT_EQ(refusal("Invalid IP address - hostnames are not allowed!"), ping("localhost"));
  EXPECT_EQ(refusal("Invalid IP address - hostnames are not allowed!"), ping("0.0.0.0"));
  EXPECT_LT(Clock::now() - begin, 2s);
  EXPECT_EQ(resultTable(kNoHost, 0), first.get());
}

TEST_F(WebPing, WithoutTheRawSocketRightEveryStartIsRefused) {
  QN_IN_PRIVATE_NETWORK();
  // The programs started from here cannot gain the right again.
  ASSERT_EQ(0, prctl(PR_CAPBSET_DROP, CAP_NET_RAW, 0, 0, 0));
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(refusal("Could not open a raw socket - no root rights?"), ping("127.0.0.1"));
}

}  // namespace
}  // namespace qntest
