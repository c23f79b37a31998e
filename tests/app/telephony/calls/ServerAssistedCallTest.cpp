// Calls between two whole units that the directory-server stand-in helps: both units
// register with it, learn their NAT type from its answers and call each other by name.
// With both units symmetric the call runs through the server and the units punch a hole
// to the ports the server predicts, or, when the predictions miss, fall back to the
// server's relay; with one symmetric unit the server forwards the contact request and
// the units call directly. The stand-in sits on 10.99.0.100 (second test address
// 10.99.0.102, relay 10.99.0.100:24320) in unit A's namespace; a capture on every
// interface there sees each datagram of the test network, and every one of them has
// to stay inside it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "support/CallCommands.h"
#include "support/Capture.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"
#include "tests/app/telephony/DirectoryStandIn.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kAddressA = 0x0A630001;
constexpr uint32_t kAddressB = 0x0A630002;
constexpr uint32_t kServerAddress = 0x0A630064;
constexpr uint16_t kSignalling = 9150;

// The core's call-progress codes and the causes of a connected call.
constexpr uint32_t kConnected = 11;
constexpr uint32_t kIdle = 12;
constexpr uint32_t kIncoming = 13;
constexpr uint32_t kConnectedDirect = 16;
constexpr uint32_t kConnectedServer = 17;

// The NAT type the stand-in's scenario "answer silent other" gives (symmetric, 2).
constexpr const char* kSymmetricScenario = "nat-scenario answer silent other";
constexpr uint32_t kSymmetric = 6;

const std::string kPeerDir = std::string(QN_SOURCE_DIR) + "/tests/peers/rvcp";

// The cause of the first call-state broadcast with the state, or -1 at the deadline.
int64_t waitCause(UnitDriver& driver, uint32_t state, std::chrono::milliseconds deadline = 15s) {
  CallStatus seen;
  return waitState(driver, state, &seen, deadline) ? seen.cause : -1;
}

// A datagram of the capture: time, addresses, destination port and, for the call
// signalling, its type as the independent python3 module reads it (-1 for others).
struct Datagram {
  double time = 0;
  std::string source;
  std::string destination;
  uint32_t port = 0;
  int type = -1;
};

std::vector<Datagram> decode(Capture& capture) {
  const std::vector<std::string> rows =
      capture.fields("udp && !(udp.port == 9)",
                     {"frame.time_relative", "ip.src", "ip.dst", "udp.dstport", "udp.payload"});
  std::vector<Datagram> out;
  std::string payloads;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    Datagram d;
    std::string payload;
    in >> d.time >> d.source >> d.destination >> d.port >> payload;
    out.push_back(d);
    payloads += (payload.empty() ? "00" : payload) + "\n";
  }
  if (out.empty()) return out;
  const std::string script =
      "import sys\nsys.path.insert(0, '" + kPeerDir +
      "')\nimport rvcp\nC = " + std::to_string(rvcp::kScramblerConstant) +
      "\nfor h in sys.stdin.read().split():\n"
      "    try:\n        r = rvcp.read(bytes.fromhex(h.replace(':', '')), C)\n"
      "    except Exception:\n        r = None\n"
      "    print(r[0]['type'] if r else -1)\n";
  int status = 0;
  std::istringstream types(commandOutput({"python3", "-c", script}, &status, payloads));
  for (Datagram& d : out) types >> d.type;
  return out;
}

size_t count(const std::vector<Datagram>& seen, int type) {
  return static_cast<size_t>(std::count_if(seen.begin(), seen.end(),
                                           [type](const Datagram& d) { return d.type == type; }));
}

std::string summary(const std::vector<Datagram>& seen) {
  std::ostringstream out;
  for (const Datagram& d : seen)
    if (d.type >= 0)
      out << d.time << " " << d.source << " > " << d.destination << ":" << d.port << " " << d.type
          << "\n";
  std::string text = out.str();
  return text.substr(text.size() > 20000 ? text.size() - 20000 : 0);
}

class ServerAssistedCall : public testing::Test {
 protected:
  // The stand-in with the scenario's commands, both units registered as studio-a and
  // studio-b with the NAT types the scenario gives them, Autoanswer off.
  void up(const std::vector<std::string>& commands, uint32_t natA, uint32_t natB) {
    ASSERT_TRUE(joinUnits(a, 1, b, 2));
    for (const char* address : {"10.99.0.100/24", "10.99.0.102/24"})
      ASSERT_EQ(0, a.space().run({"ip", "addr", "add", address, "dev", "eth0"}));
    server = std::make_unique<DirectoryServer>(
        a.space(), "10.99.0.100", kDirectoryControl, "",
        std::vector<std::string>{"--nat-second", "10.99.0.102", "--relay", "10.99.0.100:24320"});
    ASSERT_TRUE(server->ready()) << server->output();
    for (const std::string& words : commands) ASSERT_EQ("ok", server->command(words)) << words;
    const std::vector<std::string> texts{"--text", "G.722", "--text", "PCM"};
    ASSERT_TRUE(a.start(texts, NetUnit::Engine::real)) << a.failure();
    ASSERT_TRUE(b.start(texts, NetUnit::Engine::real)) << b.failure();
    captureLogs();
    driverA = a.driver();
    driverB = b.driver();
    ASSERT_TRUE(driverA->attached() && driverB->attached());
    {
      UnitNamespace::Scope inA(a.space());
      capture = std::make_unique<Capture>("any", "udp and not (src host 127.0.0.1)",
                                          a.core().root().real("/tmp/any.pcap"), kServerAddress);
    }
    ASSERT_TRUE(capture->started()) << capture->output();
    const std::string autoanswerOff = u32(17) + u32('u') + u32(0);
    ASSERT_TRUE(driverA->send(15, autoanswerOff));
    ASSERT_TRUE(driverB->send(15, autoanswerOff));
    ASSERT_NO_FATAL_FAILURE(configure(a, "studio-a", "10.99.0.100"));
    ASSERT_NO_FATAL_FAILURE(configure(b, "studio-b", "10.99.0.100"));
    for (const auto& [address, nat] : {std::pair{kAddressA, natA}, std::pair{kAddressB, natB}}) {
      SCOPED_TRACE(address);
      ASSERT_TRUE(server->record().waitFor(
          {{"event", "\"nat-report\""}, {"ip", std::to_string(address)}}, 1, 40s))
          << recordText(server->record());
      const std::string report =
          server->record().find({{"event", "\"nat-report\""}, {"ip", std::to_string(address)}})[0];
      ASSERT_EQ(std::to_string(nat), recordField(report, "nt"));
    }
  }

  // A unit takes no call through the server for 10 s (counted in whole seconds, at its
  // next timeout processing) after each registration: polls the
  // stand-in's record until its last REGISTER_OK is 13 s old (the record's times
  // and the steady clock are both the system's monotonic clock).
  void waitServerCallsOpen() {
    const auto limit = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < limit) {
      const std::vector<std::string> oks =
          server->record().find({{"event", "\"tx\""}, {"type", "1001"}});
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (!oks.empty() &&
          now.tv_sec + now.tv_nsec / 1e9 > std::stod(recordField(oks.back(), "t")) + 13.0)
        return;
      driverA->waitFor(0xFFFFFFFF, 200);  // polling the record
    }
    FAIL() << "the units kept registering";
  }

  // A calls studio-b by name; B rings and its user accepts.
  void callAndAccept() {
    ASSERT_NO_FATAL_FAILURE(waitServerCallsOpen());
    ASSERT_TRUE(driverA->send(39, callCommand(kCall, "rvcp:studio-b@public")));
    ASSERT_LE(0, waitCause(*driverB, kIncoming, 30s));
    ASSERT_TRUE(driverB->send(39, callCommand(kAccept)));
  }

  std::vector<Datagram> wire() {
    UnitNamespace::Scope inA(a.space());
    capture->stop();
    return decode(*capture);
  }

  // Every datagram the units sent went to an address of the test network, none was
  // refused by a codec stand-in and none failed to leave.
  void expectInsideTheHarness(const std::vector<Datagram>& seen) {
    for (const Datagram& d : seen)
      EXPECT_EQ(0u, d.destination.rfind("10.99.0.", 0)) << d.destination << ":" << d.port;
    for (NetUnit* unit : {&a, &b}) {
      EXPECT_TRUE(unit->codec().find({{"event", "\"refused\""}}).empty());
      for (const std::string& line : unit->codec().find({{"event", "\"log\""}}))
        EXPECT_EQ(std::string::npos, line.find("failed")) << line;
    }
  }

  void TearDown() override {
    if (!HasFailure()) return;
    if (server) ADD_FAILURE() << recordText(server->record()).substr(0, 60000);
    dump("A", a, logA, driverA.get());
    dump("B", b, logB, driverB.get());
  }
  // The end of what a unit's call engine logged: the lines of its log link (port 9111 on
  // the unit's loopback) from a capture.
  void dump(const char* name, NetUnit& unit, std::unique_ptr<Capture>& log, UnitDriver* driver) {
    if (!log || driver == nullptr) return;
    std::ostringstream statuses;
    for (const std::string& message : driver->received())
      if (readU32(message) == 39 && message.size() >= 16)
        statuses << readU32(message, 4) << "/" << readU32(message, 12) << " ";
    UnitNamespace::Scope inside(unit.space());
    log->stop();
    std::string lines;
    for (std::string hex : log->fields("udp.dstport == 9111", {"udp.payload"})) {
      hex.erase(std::remove(hex.begin(), hex.end(), ':'), hex.end());
      std::string bytes = fromHex(hex.size() > 22 ? hex.substr(22) : "");
      lines += bytes.substr(0, bytes.find('\0'));
    }
    ADD_FAILURE() << "unit " << name << " statuses (state/cause): " << statuses.str()
                  << "\ncall engine:\n"
                  << lines.substr(lines.size() > 60000 ? lines.size() - 60000 : 0);
  }
  void captureLogs() {
    for (auto [unit, log, file] :
         {std::tuple{&a, &logA, "/tmp/log-a.pcap"}, std::tuple{&b, &logB, "/tmp/log-b.pcap"}}) {
      UnitNamespace::Scope inside(unit->space());
      *log = std::make_unique<Capture>("lo", "udp dst port 9111 or udp dst port 9",
                                       unit->core().root().real(file));
    }
  }

  NetUnit a, b;
  std::unique_ptr<DirectoryServer> server;
  std::unique_ptr<UnitDriver> driverA, driverB;
  std::unique_ptr<Capture> capture, logA, logB;
};

// The punch predictions of both units: the most recent port 60 below the real one (the
// downward sweep from 75 above it reaches the real port after 15 steps), a public and a
// local port that miss (the local address is the real one).
const std::vector<std::string> kHittingPredictions = {kSymmetricScenario,
                                                      "predict studio-a RP=9090 PT=9700 P2=9400",
                                                      "predict studio-b RP=9090 PT=9700 P2=9400"};

TEST_F(ServerAssistedCall, BothSymmetricRunsThroughTheServerAndPunches) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(up(kHittingPredictions, kSymmetric, kSymmetric));
  ASSERT_NO_FATAL_FAILURE(callAndAccept());
  EXPECT_LE(0, waitCause(*driverA, kConnected, 30s));
  EXPECT_LE(0, waitCause(*driverB, kConnected, 10s));
  const std::vector<Datagram> seen = wire();
  for (int type : {rvcp::kFwdQuery, rvcp::kSrvQuery, rvcp::kFwdReady, rvcp::kSrvReady,
                   rvcp::kFwdCall, rvcp::kSrvCall, rvcp::kFwdAccept, rvcp::kSrvAccept})
    EXPECT_LE(1u, count(seen, type)) << type << "\n" << summary(seen);
  // The caller's contact requests sweep downward from 9165 (and 9225), a port a step.
  std::map<uint32_t, double> sweep;
  for (const Datagram& d : seen)
    if (d.type == rvcp::kContactRequest && d.source == "10.99.0.1" &&
        d.destination == "10.99.0.2" && d.port <= 9165 && d.port > kSignalling &&
        sweep.count(d.port) == 0)
      sweep[d.port] = d.time;
  ASSERT_GE(sweep.size(), 5u) << summary(seen);
  // Paced by the 50-ms punch step: never sent in one burst, and at the step's pace in the
  // middle (a loaded machine can make a single step late).
  std::vector<double> steps;
  for (uint32_t port = 9164; port > 9160; --port) {
    SCOPED_TRACE(port);
    ASSERT_TRUE(sweep.count(port) && sweep.count(port + 1));
    steps.push_back(sweep[port] - sweep[port + 1]);
    EXPECT_LT(0.01, steps.back());
  }
  std::sort(steps.begin(), steps.end());
  EXPECT_NEAR(0.05, (steps[1] + steps[2]) / 2, 0.03);
  // No relay was needed. The connected caller began its call log at the server, which
  // answered with its log frequency (65535: no log).
  EXPECT_EQ(0u, count(seen, rvcp::kRelayRequest));
  EXPECT_LE(1u, count(seen, rvcp::kBeginCallLog)) << summary(seen);
  EXPECT_LE(1u, count(seen, rvcp::kBeginCallLogOk)) << summary(seen);
  expectInsideTheHarness(seen);
}

TEST_F(ServerAssistedCall, MissedPredictionsFallBackToTheRelay) {
  QN_IN_PRIVATE_NETWORK();
  // Every predicted port is far from the real one (and so is the contact's public port).
  ASSERT_NO_FATAL_FAILURE(up({kSymmetricScenario, "predict studio-a RP=9500 PT=9700 P2=9400",
                              "predict studio-b RP=9500 PT=9700 P2=9400"},
                             kSymmetric, kSymmetric));
  ASSERT_NO_FATAL_FAILURE(callAndAccept());
  // 150 punch steps of 50 ms on the public pair and 150 on the local pair, then the relay.
  EXPECT_EQ(kConnectedServer, waitCause(*driverA, kConnected, 45s));
  EXPECT_EQ(kConnectedServer, waitCause(*driverB, kConnected, 10s));
  for (uint32_t address : {kAddressA, kAddressB})
    EXPECT_TRUE(server->record().waitFor(
        {{"event", "\"relay-carried\""}, {"ip", std::to_string(address)}}, 1, 5s))
        << address;
  // Each codec streams to the relay.
  for (NetUnit* unit : {&a, &b})
    EXPECT_TRUE(unit->codec().waitFor({{"dir", "\"tx\""}, {"code", "87"}}));

  // A hang-up cancels the relay at the server; both end.
  ASSERT_TRUE(driverA->send(39, callCommand(kHangUp)));
  EXPECT_LE(0, waitCause(*driverA, kIdle, 15s));
  EXPECT_LE(0, waitCause(*driverB, kIdle, 15s));
  const std::vector<Datagram> seen = wire();
  for (int type : {rvcp::kRelayRequest, rvcp::kSrvRelayRequest, rvcp::kRelayRequestOk,
                   rvcp::kSrvRelayRequestOk, rvcp::kRelayCancel})
    EXPECT_LE(1u, count(seen, type)) << type << "\n" << summary(seen);
  // No punched datagram found the other unit's signalling port.
  for (const Datagram& d : seen)
    if (d.type == rvcp::kContactRequest || d.type == rvcp::kContactAccept) {
      EXPECT_NE(kSignalling, d.port) << d.source << " > " << d.destination;
    }
  expectInsideTheHarness(seen);
}

TEST_F(ServerAssistedCall, OneSymmetricUnitGetsAForwardedRequestAndADirectCall) {
  QN_IN_PRIVATE_NETWORK();
  // Both units find themselves symmetric, but the server names studio-b IP restricted.
  ASSERT_NO_FATAL_FAILURE(up({kSymmetricScenario, "nat studio-b 3"}, kSymmetric, kSymmetric));
  ASSERT_NO_FATAL_FAILURE(callAndAccept());
  EXPECT_EQ(kConnectedDirect, waitCause(*driverA, kConnected, 20s));
  EXPECT_LE(0, waitCause(*driverB, kConnected, 10s));
  const std::vector<Datagram> seen = wire();
  for (int type : {rvcp::kFwdContactRequest, rvcp::kSrvContactRequest, rvcp::kQuery, rvcp::kReady,
                   rvcp::kCall, rvcp::kAccept})
    EXPECT_LE(1u, count(seen, type)) << type << "\n" << summary(seen);
  EXPECT_EQ(0u, count(seen, rvcp::kFwdQuery));
  expectInsideTheHarness(seen);
}

}  // namespace
}  // namespace qntest
