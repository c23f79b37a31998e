// Direct calls between two whole units (core, storage, the log server, telephony and the
// codec and netkeeper stand-ins in their own namespaces, joined by a veth pair), driven as
// the front panel drives them: call commands (message 39) to the core, read back from the
// core's call-state broadcasts, the codec stand-ins' records and a capture on eth0 decoded
// by the independent python3 datagram module.
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "support/CallCommands.h"
#include "support/Capture.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kAddressA = 0x0A630001;
constexpr uint32_t kAddressB = 0x0A630002;
constexpr uint16_t kSignalling = 9150;

// Call-progress codes of the core's status message.
constexpr uint32_t kConnected = 11;
constexpr uint32_t kIdle = 12;
constexpr uint32_t kIncoming = 13;
// The core's disconnect reasons of connection status 9 ("timeout peer").
constexpr uint32_t kTimeoutPeerCause = 8;
// ... of 14 ("reject busy": a user's rejection after a good capability check carries
// cause 0) and 15 ("reject rejectIncompXmt").
constexpr uint32_t kUserRejectCause = 4;
constexpr uint32_t kIncompatibleCause = 6;

const std::string kPeerDir = std::string(QN_SOURCE_DIR) + "/tests/peers/rvcp";

// Signalling datagrams on the wire: time, source, destination and the type name that
// the python module reads from the payload.
struct WireDatagram {
  double time;
  std::string source;
  std::string destination;
  uint32_t type;
};

std::vector<WireDatagram> signalling(Capture& capture) {
  std::vector<WireDatagram> out;
  const std::vector<std::string> lines = capture.fields(
      "udp.port == 9150", {"frame.time_relative", "ip.src", "ip.dst", "udp.payload"});
  std::string script = "import sys\nsys.path.insert(0, '" + kPeerDir +
                       "')\nimport rvcp\nC = " + std::to_string(rvcp::kScramblerConstant) +
                       "\nfor h in sys.stdin.read().split():\n"
                       "    r = rvcp.read(bytes.fromhex(h.replace(':', '')), C)\n"
                       "    print(r[0]['type'] if r else -1)\n";
  std::vector<std::string> payloads;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    WireDatagram d{};
    std::string payload;
    in >> d.time >> d.source >> d.destination >> payload;
    out.push_back(d);
    payloads.push_back(payload);
  }
  if (payloads.empty()) return out;
  std::string input;
  for (const std::string& p : payloads) input += p + "\n";
  int status = 0;
  const std::string types = commandOutput({"python3", "-c", script}, &status, input);
  std::istringstream in(types);
  for (WireDatagram& d : out) in >> d.type;
  return out;
}

size_t countType(const std::vector<WireDatagram>& wire, uint32_t type) {
  size_t n = 0;
  for (const WireDatagram& d : wire) n += d.type == type ? 1 : 0;
  return n;
}

class DirectCall : public testing::Test {
 public:
  // Both units with their call engines; b without one when silent.
  bool up(const std::vector<std::string>& textsA = {"--text", "G.722", "--text", "PCM"},
          const std::vector<std::string>& textsB = {"--text", "G.722", "--text", "PCM"},
          bool silentB = false, NetUnit::Engine engineA = NetUnit::Engine::real) {
    if (!joinUnits(a, 1, b, 2)) return false;
    if (!a.start(textsA, engineA)) {
      ADD_FAILURE() << a.failure();
      return false;
    }
    if (!b.start(textsB, silentB ? NetUnit::Engine::none : NetUnit::Engine::real)) {
      ADD_FAILURE() << b.failure();
      return false;
    }
    driverA = a.driver();
    driverB = b.driver();
    if (!driverA->attached() || !driverB->attached()) return false;
    // Each driver first hears the current status (idle) when it attaches.
    if (driverA->waitFor(39) == "<none>" || driverB->waitFor(39) == "<none>") return false;
    // The front panel's Autoanswer off on both units (the stored default answers).
    const std::string autoanswerOff = u32(17) + u32('u') + u32(0);
    const std::vector<std::pair<std::string, std::string>> update = {{"dir", "\"rx\""},
                                                                     {"code", "15"}};
    const size_t seenA = a.codec().find(update).size();
    const size_t seenB = b.codec().find(update).size();
    driverA->send(15, autoanswerOff);
    driverB->send(15, autoanswerOff);
    // (A unit without its engine has no configuration store to take the setting.)
    if (!a.codec().waitFor(update, seenA + 1) ||
        (!silentB && !b.codec().waitFor(update, seenB + 1))) {
      ADD_FAILURE() << "Autoanswer not set";
      return false;
    }
    {
      UnitNamespace::Scope inA(a.space());
      capture = std::make_unique<Capture>("eth0", "udp", a.core().root().real("/tmp/eth0.pcap"),
                                          kAddressB);
    }
    return driverA->attached() && driverB->attached() && capture->started() && waitEnabled(a) &&
           (silentB || waitEnabled(b));
  }
  // The engine is enabled once the codec texts and the interface report reached it.
  static bool waitEnabled(NetUnit& unit) {
    return unit.codec().waitFor({{"dir", "\"tx\""}, {"code", "95"}}, 1, 10s) &&
           unit.netkeeper().waitFor({{"dir", "\"tx\""}, {"code", "37"}}, 1, 10s);
  }
  std::vector<WireDatagram> wire() {
    UnitNamespace::Scope inA(a.space());
    return signalling(*capture);
  }
  void callAndRing() {
    ASSERT_TRUE(driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
    CallStatus ring;
    ASSERT_TRUE(waitState(*driverB, kIncoming, &ring));
    EXPECT_NE(std::string::npos, ring.info.find("10.99.0.1")) << ring.info;
  }

  void TearDown() override {
    if (HasFailure()) {
      dump("A", a, driverA.get());
      dump("B", b, driverB.get());
    }
  }
  // What a unit's call engine logged and its codec stand-in saw, for failure messages.
  static void dump(const char* name, NetUnit& unit, UnitDriver* driver) {
    if (driver != nullptr) ADD_FAILURE() << "unit " << name << " " << callReport(unit, *driver);
  }

  NetUnit a, b;
  std::unique_ptr<UnitDriver> driverA, driverB;
  std::unique_ptr<Capture> capture;
};

TEST_F(DirectCall, RingsIsAnsweredConnectsAtFirstMediaAndEndsWithAHangUp) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(up());
  callAndRing();
  ASSERT_TRUE(driverB->send(39, callCommand(kAccept)));
  EXPECT_TRUE(waitState(*driverA, kConnected));
  EXPECT_TRUE(waitState(*driverB, kConnected));
  // Each became connected on its codec's report of the other unit's first media packet.
  for (NetUnit* unit : {&a, &b})
    EXPECT_TRUE(unit->codec().waitFor({{"dir", "\"tx\""}, {"code", "87"}}));

  // Each codec started its stream to the other unit, the caller as side 1, and got the
  // other unit's first codec text.
  const std::vector<std::string> startA = received(a.codec(), 125);
  const std::vector<std::string> startB = received(b.codec(), 125);
  ASSERT_EQ(1u, startA.size());
  ASSERT_EQ(1u, startB.size());
  EXPECT_EQ(kAddressB, readU32(startA[0], 0));
  EXPECT_EQ(kSignalling, readU32(startA[0], 4) & 0xFFFF);
  EXPECT_EQ(1u, readU32(startA[0], 8));
  EXPECT_EQ(kAddressA, readU32(startB[0], 0));
  EXPECT_EQ(0u, readU32(startB[0], 8));
  ASSERT_FALSE(received(a.codec(), 145).empty());
  ASSERT_FALSE(received(b.codec(), 145).empty());
  EXPECT_EQ(0u, received(a.codec(), 145)[0].find("G.722"));
  EXPECT_EQ(0u, received(b.codec(), 145)[0].find("G.722"));

  ASSERT_TRUE(driverA->send(39, callCommand(kHangUp)));
  EXPECT_TRUE(waitState(*driverA, kIdle));
  EXPECT_TRUE(waitState(*driverB, kIdle));
  EXPECT_TRUE(a.codec().waitFor({{"dir", "\"rx\""}, {"code", "126"}}));
  EXPECT_TRUE(b.codec().waitFor({{"dir", "\"rx\""}, {"code", "126"}}));
  const std::vector<WireDatagram> seen = wire();
  for (uint32_t type : {rvcp::kQuery, rvcp::kReady, rvcp::kCall, rvcp::kAccept})
    EXPECT_LE(1u, countType(seen, type)) << type;
  // The BYE of the hanging-up unit and the answer of the other.
  size_t byeFromA = 0;
  size_t byeFromB = 0;
  for (const WireDatagram& d : seen) {
    if (d.type != rvcp::kBye) continue;
    byeFromA += d.source == "10.99.0.1" ? 1 : 0;
    byeFromB += d.source == "10.99.0.2" ? 1 : 0;
  }
  EXPECT_LE(1u, byeFromA);
  EXPECT_LE(1u, byeFromB);
}

TEST_F(DirectCall, TheCalledUserRejects) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(up());
  callAndRing();
  ASSERT_TRUE(driverB->send(39, callCommand(kReject)));
  CallStatus end;
  ASSERT_TRUE(waitState(*driverA, kIdle, &end));
  EXPECT_TRUE(waitState(*driverB, kIdle));
  EXPECT_EQ(kUserRejectCause, end.cause);
  EXPECT_LE(1u, countType(wire(), rvcp::kReject));
  EXPECT_TRUE(received(a.codec(), 125).empty());
}

TEST_F(DirectCall, WithoutACommonCodecTheCallDoesNotRing) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(up({"--text", "G.722"}, {"--text", "AAC-LD"}));
  ASSERT_TRUE(driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
  CallStatus end;
  EXPECT_TRUE(waitState(*driverA, kIdle, &end));
  EXPECT_EQ(kIncompatibleCause, end.cause);
  EXPECT_FALSE(waitState(*driverB, kIncoming, nullptr, 2s));
  EXPECT_LE(1u, countType(wire(), rvcp::kReject));
  EXPECT_TRUE(received(a.codec(), 125).empty());
}

// The unit asks ten times, about a second apart, and then gives up with "timeout peer"; the
// same without a log server. The engine counts its waits in whole seconds: another wake-up
// of its loop can bring a step forward by the part of a second already passed, or, when no
// second has passed, start the wait of that step anew.
void silentUnit(DirectCall& test, NetUnit::Engine engineA) {
  ASSERT_TRUE(test.up({"--text", "G.722"}, {"--text", "G.722"}, true, engineA));
  ASSERT_TRUE(test.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
  CallStatus end;
  ASSERT_TRUE(waitState(*test.driverA, kIdle, &end, 30s));
  EXPECT_EQ(kTimeoutPeerCause, end.cause);
  std::vector<double> queries;
  for (const WireDatagram& d : test.wire())
    if (d.type == rvcp::kQuery && d.source == "10.99.0.1") queries.push_back(d.time);
  ASSERT_EQ(10u, queries.size());
  // Each repeat a second after the one before: late on a loaded machine, never early
  // (the capture's stamps are those of the wire, a few milliseconds apart at most).
  for (size_t i = 1; i < queries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(queries[i] - queries[i - 1], 0.9);
    EXPECT_LT(queries[i] - queries[i - 1], 2.1);
    if (i >= 2) {
      EXPECT_GT(queries[i] - queries[i - 2], 0.5);
    }
  }
  EXPECT_GT(queries.back() - queries.front(), 6.0);
  EXPECT_LT(queries.back() - queries.front(), 12.0);
}

TEST_F(DirectCall, ASilentUnitIsAskedAboutOnceASecondThenGivenUp) {
  QN_IN_PRIVATE_NETWORK();
  silentUnit(*this, NetUnit::Engine::real);
}

TEST_F(DirectCall, WithoutALogServerTheQueriesKeepTheirSpacing) {
  QN_IN_PRIVATE_NETWORK();
  silentUnit(*this, NetUnit::Engine::withoutLogServer);
}

TEST_F(DirectCall, AHangUpWhileTheOtherUnitRingsEndsBoth) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(up());
  callAndRing();
  ASSERT_TRUE(driverA->send(39, callCommand(kHangUp)));
  EXPECT_TRUE(waitState(*driverA, kIdle));
  EXPECT_TRUE(waitState(*driverB, kIdle));
  EXPECT_LE(1u, countType(wire(), rvcp::kBye));
  EXPECT_TRUE(received(b.codec(), 125).empty());
}

}  // namespace
}  // namespace qntest
