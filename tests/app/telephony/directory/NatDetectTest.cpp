// The NAT detector with a recording host and hand-driven clocks: the classification of
// every outcome from the server's answers, the port stepping of later runs, the
// refused and postponing replies, the server timing and its re-ordered server list.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using qntest::Datagram;
using qntest::hostIp;
using Nat = CIpServComm_NatDetect;

// The test clocks with a monotonic millisecond count of their own, so that the wall
// clock can be stepped apart from it.
class TimingClock : public qntest::ManualClock {
 public:
  uint64_t monotonicMs() override { return monotonic; }
  void pass(uint64_t ms) {
    monotonic += ms;
    setWallMs(wallMs() + ms);
  }
  uint64_t monotonic = 5'000'000;
};

constexpr uint32_t kSsrc = 0x51525354;
constexpr uint16_t kP1 = 5000;
constexpr uint16_t kP2 = 5003;
constexpr uint16_t kP3 = 6000;
constexpr uint16_t kP4 = 6002;

class NatDetectTest : public testing::Test {
 protected:
  void SetUp() override {
    // The handler's clients: the report and the server list go through them.
    host.init();
    host.directoryData().directoryServers.push_back({"192.0.2.10", "dir1"});
  }
  void TearDown() override { host.directoryData().reset(); }

  // Feeds a server reply to the detector.
  int reply(Datagram& datagram) {
    const std::vector<uint8_t> bytes = datagram.build();
    return nat.ProcessMessage(&host, bytes.data(), static_cast<int>(bytes.size()));
  }
  int answerTestAddresses() {
    Datagram d(rvcp::kDirTestAddressesReply, 0);
    d.u32(rvcp::kTagI1, i1).u16(rvcp::kTagP1, kP1).u16(rvcp::kTagP2, kP2).u32(rvcp::kTagI2, i2);
    d.u16(rvcp::kTagP3, kP3).u16(rvcp::kTagP4, kP4);
    return reply(d);
  }
  // A public-address reply, with the running request id unless told another.
  int answerPublic(uint32_t ip, uint16_t port, std::optional<uint32_t> requestId = {}) {
    Datagram d(rvcp::kDirPublicAddressReply, 0);
    d.u32(rvcp::kTagRQ, requestId.value_or(nat.requestId))
        .u32(rvcp::kTagIP, ip)
        .u16(rvcp::kTagPT, port);
    return reply(d);
  }
  // The last datagram sent, which must be of the type.
  const qntest::SentDatagram& last(uint16_t type) {
    EXPECT_FALSE(host.datagrams.empty());
    EXPECT_EQ(type, host.datagrams.back().type());
    return host.datagrams.back();
  }
  int count(uint16_t type) const {
    int n = 0;
    for (const auto& d : host.datagrams) n += d.type() == type ? 1 : 0;
    return n;
  }
  // Timeout steps until the detector has no ping 1 answered: the four repeats of ping 1
  // and the fifth step that sends the port test.
  void letPing1Go() {
    for (int i = 0; i < 4; ++i) {
      nat.onTimedout(&host);
      EXPECT_EQ(Nat::NAT_STATE_PING1, nat.state);
      EXPECT_EQ(rvcp::kDirPing1, last(rvcp::kDirPing1).type());
    }
    nat.onTimedout(&host);
  }

  TimingClock clock;
  qntest::RecordingHost host;
  Nat nat{&host, kSsrc};
  const uint32_t server = hostIp("192.0.2.10");
  const uint32_t i1 = hostIp("192.0.2.20");
  const uint32_t i2 = hostIp("192.0.2.21");
  const uint32_t mapped = hostIp("203.0.113.7");
};

TEST_F(NatDetectTest, StartAsksTheFirstServerForTestAddressesAndRefusesWhileBusy) {
  EXPECT_EQ(0, nat.start(&host));
  const auto& sent = last(rvcp::kDirTestAddresses);
  EXPECT_EQ(server, sent.ip);
  EXPECT_EQ(0, sent.port);
  EXPECT_TRUE(sent.scrambled());
  EXPECT_EQ(Nat::NAT_STATE_TEST_ADDRESSES, nat.state);
  EXPECT_EQ(1000000, nat.timeLeft());
  EXPECT_TRUE(nat.timer.running());

  EXPECT_EQ(-1, nat.start(&host));
  EXPECT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(Nat::NAT_STATE_TEST_ADDRESSES, nat.state);
}

// How the server answers the pings and the test that follows a lost one.
struct Outcome {
  const char* name;
  bool ping1Answered;
  bool ping2Answered;
  bool sameAddress;  // the last answer shows the first address again
  uint32_t natType;
};

class Classification : public NatDetectTest, public testing::WithParamInterface<Outcome> {};

TEST_P(Classification, ReportsTheTypeOfTheAnswers) {
  const Outcome& o = GetParam();
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  // The public-address request goes to the test destination, 0:0 after a start.
  const auto& publicRequest = last(rvcp::kDirPublicAddress);
  EXPECT_EQ(0u, publicRequest.ip);
  EXPECT_EQ(0, publicRequest.port);
  EXPECT_EQ(0u, publicRequest.u32(rvcp::kTagRQ));
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  EXPECT_EQ(server, last(rvcp::kDirPing1).ip);
  EXPECT_EQ(Nat::NAT_STATE_PING1, nat.state);

  const uint16_t otherPort = 40001;
  if (!o.ping1Answered) {
    letPing1Go();
    EXPECT_EQ(Nat::NAT_STATE_PORT_TEST, nat.state);
    const auto& test = last(rvcp::kDirPublicAddress);
    EXPECT_EQ(0u, test.ip);
    EXPECT_EQ(kP2, test.port);
    EXPECT_EQ(-1, nat.timeLeft());
    ASSERT_EQ(1, answerPublic(mapped, o.sameAddress ? 40000 : otherPort));
  } else {
    ASSERT_EQ(1, answerPublic(mapped, 40000));
    EXPECT_EQ(server, last(rvcp::kDirPing2).ip);
    EXPECT_EQ(Nat::NAT_STATE_PING2, nat.state);
    if (o.ping2Answered) {
      ASSERT_EQ(1, answerPublic(mapped, o.sameAddress ? 40000 : otherPort));
    } else {
      for (int i = 0; i < 4; ++i) {
        nat.onTimedout(&host);
        EXPECT_EQ(Nat::NAT_STATE_PING2, nat.state);
        EXPECT_EQ(rvcp::kDirPing2, last(rvcp::kDirPing2).type());
      }
      nat.onTimedout(&host);
      EXPECT_EQ(Nat::NAT_STATE_ADDRESS_TEST, nat.state);
      const auto& test = last(rvcp::kDirPublicAddress);
      EXPECT_EQ(i2, test.ip);
      EXPECT_EQ(kP3, test.port);
      ASSERT_EQ(1, answerPublic(o.sameAddress ? mapped : mapped + 1, 40000));
    }
  }

  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ(o.natType, nat.natType);
  EXPECT_EQ(-1, nat.timeLeft());
  const auto& report = last(rvcp::kDirNatReport);
  EXPECT_EQ(server, report.ip);
  EXPECT_EQ(0, report.port);
  EXPECT_EQ(nat.ssrc, report.ssrc());
  EXPECT_EQ(o.natType, report.u32(rvcp::kTagNT));
  EXPECT_EQ(1, count(rvcp::kDirNatReport));
  const auto reports = host.notificationsOf(Nat::kNotifyNatType);
  ASSERT_EQ(1u, reports.size());
  ASSERT_EQ(4u, reports[0].data.size());
  uint32_t reported = 0;
  std::memcpy(&reported, reports[0].data.data(), 4);
  EXPECT_EQ(o.natType, reported);
  EXPECT_EQ(o.natType, host.directoryData().identityList.front().natType);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Classification,
    testing::Values(Outcome{"FullCone", true, true, true, Nat::NAT_TYPE_FULL_CONE},
                    Outcome{"None", true, true, false, Nat::NAT_TYPE_NONE},
                    Outcome{"PortRestricted", false, false, true, Nat::NAT_TYPE_PORT_RESTRICTED},
                    Outcome{"Symmetric1", false, false, false, Nat::NAT_TYPE_SYMMETRIC1},
                    Outcome{"IpRestricted", true, false, true, Nat::NAT_TYPE_IP_RESTRICTED},
                    Outcome{"Symmetric2", true, false, false, Nat::NAT_TYPE_SYMMETRIC2}),
    [](const testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST_F(NatDetectTest, LaterRunsStepThePortTestThroughTheFirstRange) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  const std::vector<uint16_t> expected = {kP2, kP1, 5001, 5002, kP2, kP1};
  for (size_t run = 0; run < expected.size(); ++run) {
    SCOPED_TRACE(run);
    if (run > 0) {
      // The 30-s timer starts the next run from the public-address request, with the
      // test destination of the last run.
      clock.advance(30);
      nat.onTimedout(&host);
      ASSERT_EQ(Nat::NAT_STATE_PUBLIC_ADDRESS, nat.state);
      EXPECT_EQ(expected[run - 1], last(rvcp::kDirPublicAddress).port);
    }
    ASSERT_EQ(1, answerPublic(mapped, 40000));
    letPing1Go();
    ASSERT_EQ(Nat::NAT_STATE_PORT_TEST, nat.state);
    EXPECT_EQ(expected[run], last(rvcp::kDirPublicAddress).port);
    EXPECT_EQ(expected[run], nat.destinationPort);
    ASSERT_EQ(1, answerPublic(mapped, 40000));
    EXPECT_EQ(Nat::NAT_TYPE_PORT_RESTRICTED, nat.natType);
  }
}

TEST_F(NatDetectTest, UnansweredPortTestEndsTheRunWithoutAResult) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  letPing1Go();
  ASSERT_EQ(Nat::NAT_STATE_PORT_TEST, nat.state);
  nat.onTimedout(&host);
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ(0, count(rvcp::kDirNatReport));
  EXPECT_TRUE(host.notificationsOf(Nat::kNotifyNatType).empty());
}

TEST_F(NatDetectTest, WaitReplyPostponesTheNextStepBy30Seconds) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  ASSERT_EQ(Nat::NAT_STATE_PING1, nat.state);
  const size_t sent = host.datagrams.size();
  Datagram wait(rvcp::kDirWait, 0);
  EXPECT_EQ(1, reply(wait));
  EXPECT_EQ(30000000, nat.timeLeft());
  EXPECT_EQ(Nat::NAT_STATE_PING1, nat.state);
  EXPECT_EQ(sent, host.datagrams.size());
}

TEST_F(NatDetectTest, WrongRequestIdAndMissingFieldsChangeNothing) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  const size_t sent = host.datagrams.size();
  EXPECT_EQ(-1, answerPublic(mapped, 40000, 0x1234));
  EXPECT_TRUE(host.logged("Wrong request id"));
  Datagram noPort(rvcp::kDirPublicAddressReply, 0);
  noPort.u32(rvcp::kTagRQ, 0).u32(rvcp::kTagIP, mapped);
  EXPECT_EQ(-1, reply(noPort));
  EXPECT_TRUE(host.logged("Error: Server message corrupted: no port1"));
  Datagram noIp2(rvcp::kDirTestAddressesReply, 0);
  noIp2.u32(rvcp::kTagI1, i1).u16(rvcp::kTagP1, kP1).u16(rvcp::kTagP2, kP2);
  EXPECT_EQ(-1, reply(noIp2));
  EXPECT_TRUE(host.logged("Error: Server message corrupted: no ip2"));
  const uint8_t garbage[] = {1, 2, 3};
  EXPECT_EQ(-1, nat.ProcessMessage(&host, garbage, sizeof garbage));
  EXPECT_TRUE(host.logged("Fatal error: Parsing failed"));

  EXPECT_EQ(Nat::NAT_STATE_PUBLIC_ADDRESS, nat.state);
  EXPECT_EQ(0u, nat.replyIp);
  EXPECT_EQ(sent, host.datagrams.size());
}

// Answers to earlier requests can still arrive: to a run that a second registration
// cut short, or to a ping sent again when its wait ran out. Each request has an id of
// its own, so such an answer is dropped and cannot be taken for the next step's.
TEST_F(NatDetectTest, AnswersToEarlierRequestsAreDropped) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  const uint32_t cutRun = last(rvcp::kDirPublicAddress).u32(rvcp::kTagRQ);
  EXPECT_EQ(0u, cutRun);
  nat.stopToIdle();
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  const uint32_t publicRequest = last(rvcp::kDirPublicAddress).u32(rvcp::kTagRQ);
  EXPECT_NE(cutRun, publicRequest);

  EXPECT_EQ(-1, answerPublic(mapped, 40000, cutRun));
  EXPECT_TRUE(host.logged("Wrong request id"));
  EXPECT_EQ(Nat::NAT_STATE_PUBLIC_ADDRESS, nat.state);
  ASSERT_EQ(1, answerPublic(mapped, 40000, publicRequest));
  ASSERT_EQ(Nat::NAT_STATE_PING1, nat.state);
  const uint32_t ping1 = last(rvcp::kDirPing1).u32(rvcp::kTagRQ);
  EXPECT_NE(publicRequest, ping1);
  // Ping 1's wait runs out and it goes again; the late answer to the first one is
  // dropped, the answer to the second leads to ping 2.
  nat.onTimedout(&host);
  const uint32_t ping1Again = last(rvcp::kDirPing1).u32(rvcp::kTagRQ);
  EXPECT_NE(ping1, ping1Again);
  EXPECT_EQ(-1, answerPublic(mapped, 40000, ping1));
  EXPECT_EQ(Nat::NAT_STATE_PING1, nat.state);
  ASSERT_EQ(1, answerPublic(mapped, 40000, ping1Again));
  ASSERT_EQ(Nat::NAT_STATE_PING2, nat.state);
  // Ping 2 goes unanswered; a second answer to ping 1 does not make the NAT full cone.
  EXPECT_EQ(-1, answerPublic(mapped, 40000, ping1Again));
  EXPECT_EQ(Nat::NAT_STATE_PING2, nat.state);
  EXPECT_EQ(0, count(rvcp::kDirNatReport));
}

TEST_F(NatDetectTest, UnknownReplyEndsTheRun) {
  ASSERT_EQ(0, nat.start(&host));
  Datagram unknown(3102, 0);
  EXPECT_EQ(1, reply(unknown));
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ(-1, nat.timeLeft());
  EXPECT_TRUE(host.logged("CIpServComm_NatDetect::Unknown(3102)"));
}

TEST_F(NatDetectTest, UnansweredTestAddressRequestIsRepeatedWithAFreshSsrcThenGivenUp) {
  ASSERT_EQ(0, nat.start(&host));
  for (int i = 0; i < 4; ++i) nat.onTimedout(&host);
  EXPECT_EQ(5, count(rvcp::kDirTestAddresses));
  nat.onTimedout(&host);
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ(5, count(rvcp::kDirTestAddresses));
}

// Three servers to be timed, in list order.
class ServerTiming : public NatDetectTest {
 protected:
  void SetUp() override {
    NatDetectTest::SetUp();
    host.directoryData().directoryServers = {
        {"192.0.2.10", "dir1"}, {"192.0.2.11", "dir2"}, {"192.0.2.12", "dir3"}};
  }
  // As the handler does for a new server list.
  void newServerList() {
    nat.stopToIdle();
    nat.copyServerList(host.directoryData().directoryServers);
    nat.startServerTimeDetect(&host);
  }
  std::vector<std::string> order() const {
    std::vector<std::string> addresses;
    for (const auto& s : fieldsOf(host).directory().directoryServers)
      addresses.push_back(s.address);
    return addresses;
  }
};

TEST_F(ServerTiming, FastestServerComesFirst) {
  newServerList();
  ASSERT_EQ(Nat::NAT_STATE_SERVER_TIMING, nat.state);
  const uint32_t delays[] = {80, 20, 50};
  for (int i = 0; i < 3; ++i) {
    const auto& request = last(rvcp::kDirPublicAddress);
    EXPECT_EQ(hostIp(host.directoryData().directoryServers[static_cast<size_t>(i)].address.c_str()),
              request.ip);
    EXPECT_EQ(0, request.port);
    clock.pass(delays[i]);
    ASSERT_EQ(1, answerPublic(mapped, 40000));
  }
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ((std::vector<std::string>{"192.0.2.11", "192.0.2.12", "192.0.2.10"}), order());
  EXPECT_EQ("dir2", host.directoryData().directoryServers.front().name);
  ASSERT_EQ(3u, nat.timingList.size());
  EXPECT_EQ(20u, nat.timingList[0].timeMs);
  EXPECT_EQ(50u, nat.timingList[1].timeMs);
  EXPECT_EQ(80u, nat.timingList[2].timeMs);
  EXPECT_EQ(1u, host.notificationsOf(Nat::kNotifyNatType).size());
}

// The wall clock set back (as from NTP after boot) and across the 32-bit wrap of its
// milliseconds while servers are timed: intervals come from the monotonic clock.
TEST_F(ServerTiming, WallClockStepsDoNotChangeTheMeasurement) {
  clock.setWallMs(0xFFFFFFF0ull);
  newServerList();
  clock.pass(80);  // the wall milliseconds wrap
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  clock.setWallMs(clock.wallMs() - 3'600'000);
  clock.pass(20);
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  clock.setWallMs(clock.wallMs() + 86'400'000);
  clock.pass(50);
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ((std::vector<std::string>{"192.0.2.11", "192.0.2.12", "192.0.2.10"}), order());
  EXPECT_EQ(80u, nat.timingList[2].timeMs);
}

TEST_F(ServerTiming, SilentServerIsTimedAtTheNextTimeoutStep) {
  newServerList();
  clock.pass(1000);
  nat.onTimedout(&host);  // the first server never answers
  EXPECT_EQ(hostIp("192.0.2.11"), last(rvcp::kDirPublicAddress).ip);
  clock.pass(30);
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  clock.pass(40);
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  EXPECT_EQ((std::vector<std::string>{"192.0.2.11", "192.0.2.12", "192.0.2.10"}), order());
  EXPECT_EQ(1000u, nat.timingList[2].timeMs);
}

TEST_F(ServerTiming, NewListWhileWaitingForPing1EndsTheRunAndNoRerunFollows) {
  ASSERT_EQ(0, nat.start(&host));
  ASSERT_EQ(1, answerTestAddresses());
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  ASSERT_EQ(Nat::NAT_STATE_PING1, nat.state);
  newServerList();
  EXPECT_FALSE(nat.timer.running());
  EXPECT_EQ(Nat::NAT_STATE_SERVER_TIMING, nat.state);
  for (int i = 0; i < 3; ++i) {
    clock.pass(10);
    ASSERT_EQ(1, answerPublic(mapped, 40000));
  }
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
  EXPECT_EQ(0, count(rvcp::kDirNatReport));
  // No 30-s run until the next registration starts the detector again.
  const size_t sent = host.datagrams.size();
  clock.advance(31);
  nat.onTimedout(&host);
  clock.advance(31);
  nat.onTimedout(&host);
  EXPECT_EQ(sent, host.datagrams.size());
  EXPECT_EQ(Nat::NAT_STATE_IDLE, nat.state);
}

TEST_F(ServerTiming, NewListWhileTimingIsNotTaken) {
  newServerList();
  clock.pass(10);
  ASSERT_EQ(1, answerPublic(mapped, 40000));
  const std::vector<DirectoryServerEntry> other = {{"198.51.100.1", "x"}};
  nat.stopToIdle();
  nat.copyServerList(other);
  EXPECT_EQ(-1, nat.startServerTimeDetect(&host));
  EXPECT_EQ(Nat::NAT_STATE_SERVER_TIMING, nat.state);
  ASSERT_EQ(3u, nat.timingList.size());
  EXPECT_EQ("192.0.2.11", nat.currentServer.address);
  EXPECT_EQ(-1, nat.start(&host));
}

// The handler's own detector and status client, as createClients makes them: the
// report marks the status client and the own identity, the timing refills the list
// through the status client.
TEST(NatDetectWithClients, ReportAndServerListGoThroughTheStatusClient) {
  TimingClock clock;
  qntest::RecordingHost host;
  host.init();
  ASSERT_NE(nullptr, fieldsOf(host).statusClients()[0]);
  ASSERT_NE(nullptr, fieldsOf(host).natDetectors()[0]);
  Nat& nat = *fieldsOf(host).natDetectors()[0];
  host.directoryData().directoryServers = {{"192.0.2.10", "a"}, {"192.0.2.11", "b"}};
  nat.copyServerList(host.directoryData().directoryServers);
  ASSERT_EQ(0, nat.startServerTimeDetect(&host));
  for (uint64_t delay : {30u, 10u}) {
    clock.pass(delay);
    Datagram d(rvcp::kDirPublicAddressReply, 0);
    d.u32(rvcp::kTagRQ, nat.requestId).u32(rvcp::kTagIP, 1).u16(rvcp::kTagPT, 2);
    const auto bytes = d.build();
    ASSERT_EQ(1, nat.ProcessMessage(&host, bytes.data(), static_cast<int>(bytes.size())));
  }
  ASSERT_EQ(2u, host.directoryData().directoryServers.size());
  EXPECT_EQ("192.0.2.11", host.directoryData().directoryServers[0].address);
  EXPECT_EQ("b", host.directoryData().directoryServers[0].name);
  EXPECT_EQ(1, fieldsOf(host).statusClients()[0]->natDetected);

  fieldsOf(host).statusClients()[0]->natDetected = 0;
  ASSERT_EQ(0, nat.start(&host));
  EXPECT_EQ(hostIp("192.0.2.11"), host.datagrams.back().ip);
  EXPECT_EQ(host.directoryData().directorySsrc, host.datagrams.back().ssrc());
  nat.state = Nat::NAT_STATE_PORT_TEST;
  nat.firstIp = 1;
  nat.firstPort = 2;
  Datagram d(rvcp::kDirPublicAddressReply, 0);
  d.u32(rvcp::kTagRQ, nat.requestId).u32(rvcp::kTagIP, 1).u16(rvcp::kTagPT, 3);
  const auto bytes = d.build();
  ASSERT_EQ(1, nat.ProcessMessage(&host, bytes.data(), static_cast<int>(bytes.size())));
  EXPECT_EQ(Nat::NAT_TYPE_SYMMETRIC1, host.directoryData().identityList.front().natType);
  EXPECT_EQ(1, fieldsOf(host).statusClients()[0]->natDetected);
}

}  // namespace
