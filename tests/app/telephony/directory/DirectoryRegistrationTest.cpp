// Units register with the directory-server stand-in through the real path: the codec
// stand-in learns the server and announces it (message 24), storage sends the
// registration (message 80), telephony's status client sends it to the server through the
// codec. The stand-in's record of what arrived is checked against what the units were
// given, the status exchange against a capture of the test network; the server's
// "Registration required" and a server that stays silent are answered as a unit should.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/directory/DirectoryPassword.h"
#include "app/telephony/directory/PasswordDigest.h"
#include "support/CallCommands.h"
#include "support/Capture.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitDriver.h"
#include "support/Wait.h"
#include "tests/app/telephony/DirectoryStandIn.h"

namespace qntest {
namespace {

// Polls until a registration from the source address that reports address ip is recorded.
std::string waitRegistration(StandIn& server, uint32_t source, uint32_t ip,
                             std::chrono::seconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    for (const std::string& line :
         server.find({{"event", "\"register\""}, {"src_ip", std::to_string(source)}}))
      if (recordField(line, "ip") == std::to_string(ip)) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the stand-in's record
  }
  return "";
}

TEST(DirectoryRegistration, UnitsRegisterWithWhatTheyWereGivenAndKeepTheirStatusEvery15s) {
  QN_IN_PRIVATE_NETWORK();
  NetUnit a, b;
  ASSERT_TRUE(joinUnits(a, 1, b, 2));
  ASSERT_EQ(0, a.space().run({"ip", "addr", "add", "10.99.0.100/24", "dev", "eth0"}));
  DirectoryServer server(a.space(), "10.99.0.100", kDirectoryControl);
  ASSERT_TRUE(server.ready()) << server.output();
  ASSERT_TRUE(a.start({}, NetUnit::Engine::real)) << a.failure();
  ASSERT_TRUE(b.start({}, NetUnit::Engine::real)) << b.failure();
  std::unique_ptr<Capture> capture;
  {
    UnitNamespace::Scope inB(b.space());
    capture = std::make_unique<Capture>("eth0", "udp", b.core().root().real("/tmp/eth0.pcap"),
                                        0x0A630064);
  }
  ASSERT_TRUE(capture->started());
  ASSERT_NO_FATAL_FAILURE(configure(a, "studio-a", "10.99.0.100"));
  ASSERT_NO_FATAL_FAILURE(configure(b, "studio-b", "10.99.0.100"));

  struct Unit {
    uint32_t address;
    uint64_t id;
    const char* name;
  };
  for (const Unit& u : {Unit{0x0A630001, 0x020000009901ull, "studio-a"},
                        Unit{0x0A630002, 0x020000009902ull, "studio-b"}}) {
    SCOPED_TRACE(u.name);
    const std::string line =
        waitRegistration(server.record(), u.address, u.address, std::chrono::seconds(20));
    ASSERT_FALSE(line.empty()) << recordText(server.record());
    EXPECT_EQ(std::to_string(u.id), recordField(line, "id"));
    EXPECT_EQ("1", recordField(line, "vr"));
    EXPECT_EQ("true", recordField(line, "pw_ok"));
    EXPECT_EQ("true", recordField(line, "ph_ok"));
    EXPECT_EQ("\"" + std::string(u.name) + "\"", recordField(line, "dn"));
    EXPECT_EQ("\"public\"", recordField(line, "gn"));
    EXPECT_EQ("1", recordField(line, "pb"));
    EXPECT_EQ(std::to_string(kListenPort), recordField(line, "pt"));
    EXPECT_EQ("1", recordField(line, "tn"));  // storage always asks to take the name over
  }

  // Unit B's status requests as they crossed the wire: after its last registration (and
  // the status request of its buddy update) one every 15 s.
  ASSERT_TRUE(server.record().waitFor(
      {{"event", "\"rx\""}, {"type", "11008"}, {"ip", std::to_string(0x0A630002u)}}, 4,
      std::chrono::seconds(50)))
      << recordText(server.record());
  UnitNamespace::Scope inB(b.space());
  capture->stop();
  const std::vector<std::string> seen =
      capture->fields("udp.dstport == 24308", {"frame.time_relative", "udp.payload"});
  double registeredAt = -1;
  std::vector<double> keepAlive;
  for (const std::string& row : seen) {
    const size_t tab = row.find('\t');
    std::string hex;
    for (char c : row.substr(tab + 1))
      if (c != ':') hex += c;
    if (hex.size() < 32) continue;
    const double t = std::stod(row.substr(0, tab));
    // The type is the header's last two bytes: 11000 = 2af8, 11008 = 2b00.
    if (hex.substr(28, 4) == "2af8") {
      registeredAt = t;
      keepAlive.clear();
    } else if (hex.substr(28, 4) == "2b00" && t > registeredAt + 2.0) {
      keepAlive.push_back(t);
    }
  }
  ASSERT_GE(keepAlive.size(), 2u) << capture->output();
  // The Status timer counts whole seconds and is polled at least once a second.
  EXPECT_NEAR(15.5, keepAlive[0] - registeredAt, 2.0);
  EXPECT_NEAR(15.5, keepAlive[1] - keepAlive[0], 2.0);
}

// Units A and B joined, the directory-server stand-in on 10.99.0.100 in A's namespace,
// both units started with their call engines and the codec text G.722.
struct ServerPair {
  NetUnit a, b;
  std::unique_ptr<DirectoryServer> server;
  void start() {
    ASSERT_TRUE(joinUnits(a, 1, b, 2));
    ASSERT_EQ(0, a.space().run({"ip", "addr", "add", "10.99.0.100/24", "dev", "eth0"}));
    server = std::make_unique<DirectoryServer>(a.space(), "10.99.0.100", kDirectoryControl);
    ASSERT_TRUE(server->ready()) << server->output();
    ASSERT_TRUE(a.start({"--text", "G.722"}, NetUnit::Engine::real)) << a.failure();
    ASSERT_TRUE(b.start({"--text", "G.722"}, NetUnit::Engine::real)) << b.failure();
  }
};

// The line of the call engine's output for a network status update it takes.
constexpr const char* kEthernetUpdate = "Received Ethernet status update";

// The monotonic seconds, the clock of the stand-in's record.
double monotonicNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Unit A learns its directory server during the first of a row of calls that unit B makes
// to it by address, 1 s apart (A answers by itself): the registration waits for the end
// of that call and then goes out at once, not at some later idle moment between calls.
// (The calls come from B: a call that A places by address keeps A's call engine in its
// direct-dialling mode even once connected, and a registration goes out at once there.)
// Meanwhile the core logged "Register required" once; the server's answer to the location
// that the registered unit asks for is logged with all of its text.
TEST(DirectoryRegistration, ALearntServerIsRegisteredWithAsSoonAsTheCallInProgressEnds) {
  QN_IN_PRIVATE_NETWORK();
  ServerPair pair;
  ASSERT_NO_FATAL_FAILURE(pair.start());
  NetUnit& a = pair.a;
  NetUnit& b = pair.b;
  DirectoryServer& server = *pair.server;
  for (NetUnit* unit : {&a, &b})
    ASSERT_TRUE(unit->netkeeper().waitFor({{"dir", "\"tx\""}, {"code", "37"}}, 1,
                                          std::chrono::seconds(10)));
  std::unique_ptr<UnitDriver> driverA = a.driver();
  std::unique_ptr<UnitDriver> driverB = b.driver();
  // The new name reaches the network settings, whose status update re-enables A's call
  // engine (its mode back to idle); that is over before the first call, so that it
  // cannot end A's connected state while the call lasts.
  const auto updatesTaken = [&] {
    const std::string out = a.core().root().readFile("/var/log/telephony.out");
    size_t count = 0;
    for (size_t at = out.find(kEthernetUpdate); at != std::string::npos;
         at = out.find(kEthernetUpdate, at + 1))
      ++count;
    return count;
  };
  const size_t updatesBefore = updatesTaken();
  ASSERT_TRUE(driverA->send(15, u32(2) + u32('s') + std::string("studio-a") + '\0' + u32(29) +
                                    u32('l') + u32(kListenPort)));
  ASSERT_TRUE(waitUntil(
      "A's call engine takes the status update after the new name",
      [&] { return updatesTaken() > updatesBefore; }, std::chrono::seconds(10)));

  double firstEnd = 0;
  for (int call = 0; call < 6 && server.record().find({{"event", "\"register\""}}).empty();
       ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    ASSERT_TRUE(driverB->send(39, callCommand(kCall, addressUri(0x0A630001))));
    ASSERT_TRUE(waitState(*driverA, 11));
    ASSERT_TRUE(waitState(*driverB, 11));
    if (call == 0) {
      // The server becomes known while the call is connected: the core passes its
      // announcement on (message 24), storage asks for the registration.
      ASSERT_TRUE(driverA->send(132,
                                std::string("10.99.0.100") + '\0' +
                                    std::string(reinterpret_cast<const char*>(&kServerPort), 2),
                                kCodec));
      ASSERT_NE("<none>", driverA->waitFor(24, 5000));
      // Not while the call lasts.
      EXPECT_FALSE(
          server.record().waitFor({{"event", "\"register\""}}, 1, std::chrono::seconds(2)));
    }
    ASSERT_TRUE(driverA->send(39, callCommand(kHangUp)));
    ASSERT_TRUE(waitState(*driverA, 12));
    ASSERT_TRUE(waitState(*driverB, 12));
    if (call == 0) firstEnd = monotonicNow();
    // The next call a second later, as a user calling again.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ASSERT_TRUE(server.record().waitFor({{"event", "\"register\""}}, 1, std::chrono::seconds(5)))
      << recordText(server.record());
  const double registeredAt =
      std::stod(recordField(server.record().find({{"event", "\"register\""}})[0], "t"));
  EXPECT_LT(registeredAt - firstEnd, 1.5) << "after the end of the call it waited for";

  LogCollector& log = a.core().log();
  ASSERT_TRUE(log.waitFor("TAVIX server error, code 103 (No location for 10.99.0.1)"))
      << recordText(server.record());
  size_t registerRequired = 0;
  for (const std::string& line : log.drain())
    registerRequired +=
        line.find("TAVIX server error, code 1006 (Register required)") != std::string::npos;
  EXPECT_EQ(1u, registerRequired);
}

// Starts one unit and names its server on its loopback range.
void startUnit(NetUnit& unit) {
  ASSERT_TRUE(unit.start({}, NetUnit::Engine::real)) << unit.failure();
  ASSERT_NO_FATAL_FAILURE(configure(unit, "studio-a", "127.0.0.100"));
}

TEST(DirectoryOneUnit, RegistrationRequiredMakesTheUnitRegisterAgain) {
  QN_IN_PRIVATE_NETWORK();
  NetUnit unit;
  DirectoryServer server(unit.space(), "127.0.0.100", kDirectoryControl);
  ASSERT_TRUE(server.ready()) << server.output();
  ASSERT_NO_FATAL_FAILURE(startUnit(unit));
  // Registered, and its first status exchange done: the start's registrations are over.
  ASSERT_TRUE(server.record().waitFor({{"event", "\"rx\""}, {"type", "11008"}}, 1,
                                      std::chrono::seconds(20)))
      << recordText(server.record());
  ASSERT_EQ("ok", server.command("require-registration studio-a public"));
  ASSERT_TRUE(server.record().waitFor({{"event", "\"tx\""}, {"type", "1000"}}));
  const double required =
      std::stod(recordField(server.record().find({{"event", "\"tx\""}, {"type", "1000"}})[0], "t"));
  bool again = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!again && std::chrono::steady_clock::now() < limit) {
    for (const std::string& line : server.record().find({{"event", "\"register\""}}))
      again = again || std::stod(recordField(line, "t")) > required;
    if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the record
  }
  EXPECT_TRUE(again) << recordText(server.record());
  EXPECT_EQ("\"studio-a\"",
            recordField(server.record().find({{"event", "\"register\""}}).back(), "dn"));
}

TEST(DirectoryOneUnit, SilentFirstServerMovesTheUnitToTheSecond) {
  QN_IN_PRIVATE_NETWORK();
  NetUnit unit;
  // The first server announces the second in its REGISTER_OK, then falls silent.
  DirectoryServer first(unit.space(), "127.0.0.100", kDirectoryControl, "127.0.0.101");
  DirectoryServer second(unit.space(), "127.0.0.101", kDirectoryControl + 1);
  ASSERT_TRUE(first.ready()) << first.output();
  ASSERT_TRUE(second.ready()) << second.output();
  ASSERT_NO_FATAL_FAILURE(startUnit(unit));
  ASSERT_TRUE(
      first.record().waitFor({{"event", "\"tx\""}, {"type", "1001"}}, 1, std::chrono::seconds(20)))
      << recordText(first.record());
  ASSERT_EQ("ok", first.command("drop all -1"));
  ASSERT_EQ("ok", first.command("require-registration studio-a public"));
  // Seven unanswered registrations at the first server (0 to 30 s), then the second.
  ASSERT_TRUE(second.record().waitFor({{"event", "\"register\""}}, 1, std::chrono::seconds(50)))
      << recordText(first.record());
  EXPECT_GE(first.record().find({{"event", "\"dropped\""}, {"type", "11000"}}).size(), 6u);
  EXPECT_TRUE(second.record().waitFor({{"event", "\"tx\""}, {"type", "1001"}}));
}

// NAT detection against the stand-in's test addresses (127.0.0.100 with ports 24310 and
// 24311, 127.0.0.102 with 24312 and 24313): after its registration the unit asks for the
// test addresses, its public address and the two pings; how the stand-in answers them is
// the scenario, and the unit's NAT report (13102) names the type that follows from it.
struct NatScenario {
  const char* name;
  const char* words;  // PING1 PING2 TEST
  uint32_t type;
  bool addressTest;  // ping 2 unanswered: the other test address is asked
};

class DirectoryNat : public testing::TestWithParam<NatScenario> {};

// The stand-in on 127.0.0.100 with its second test address 127.0.0.102, running the
// scenario (PING1 PING2 TEST words).
std::unique_ptr<DirectoryServer> natServer(NetUnit& unit, const std::string& words) {
  auto server =
      std::make_unique<DirectoryServer>(unit.space(), "127.0.0.100", kDirectoryControl, "",
                                        std::vector<std::string>{"--nat-second", "127.0.0.102"});
  EXPECT_TRUE(server->ready()) << server->output();
  EXPECT_EQ("ok", server->command("nat-scenario " + words));
  return server;
}

// The NAT type of the unit's report number count (from 1) once it arrived; "" at the
// deadline.
std::string natReport(DirectoryServer& server, size_t count, std::chrono::seconds deadline) {
  if (!server.record().waitFor({{"event", "\"nat-report\""}}, count, deadline)) return "";
  return recordField(server.record().find({{"event", "\"nat-report\""}})[count - 1], "nt");
}

TEST_P(DirectoryNat, TheServersAnswersGiveTheReportedType) {
  QN_IN_PRIVATE_NETWORK();
  const NatScenario& s = GetParam();
  NetUnit unit;
  std::unique_ptr<DirectoryServer> server = natServer(unit, s.words);
  ASSERT_NO_FATAL_FAILURE(startUnit(unit));
  EXPECT_EQ(std::to_string(s.type), natReport(*server, 1, std::chrono::seconds(30)))
      << recordText(server->record());
  // The sequence as it arrived: test addresses, public address, the pings (to the server).
  for (uint16_t type : {13104, 13000, 13100})
    EXPECT_FALSE(
        server->record().find({{"event", "\"rx\""}, {"type", std::to_string(type)}}).empty())
        << type;
  const auto tests = server->record().find(
      {{"event", "\"rx\""}, {"type", "13000"}, {"to_ip", std::to_string(0x7F000066u)}});
  if (s.addressTest) {
    ASSERT_EQ(1u, tests.size()) << recordText(server->record());
    EXPECT_EQ("24312", recordField(tests.front(), "to_port"));
  } else {
    EXPECT_TRUE(tests.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DirectoryNat,
                         testing::Values(NatScenario{"FullCone", "answer same silent", 2, false},
                                         NatScenario{"None", "answer other silent", 0, false},
                                         NatScenario{"IpRestricted", "answer silent same", 3, true},
                                         NatScenario{"Symmetric2", "answer silent other", 6, true}),
                         [](const testing::TestParamInfo<NatScenario>& info) {
                           return std::string(info.param.name);
                         });

// The 30-s re-run starts from the public-address request at the test destination of the
// last run (the other test address after an address test), so an unanswered ping 1 then
// steps the port there: the port test's answer decides between port restricted and
// symmetric.
class DirectoryNatRerun : public testing::TestWithParam<NatScenario> {};

TEST_P(DirectoryNatRerun, PortTestOnTheOtherAddressAfterThirtySeconds) {
  QN_IN_PRIVATE_NETWORK();
  const NatScenario& s = GetParam();
  NetUnit unit;
  std::unique_ptr<DirectoryServer> server = natServer(unit, "answer silent same");
  ASSERT_NO_FATAL_FAILURE(startUnit(unit));
  ASSERT_EQ("3", natReport(*server, 1, std::chrono::seconds(30))) << recordText(server->record());
  ASSERT_EQ("ok", server->command(std::string("nat-scenario ") + s.words));
  EXPECT_EQ(std::to_string(s.type), natReport(*server, 2, std::chrono::seconds(70)))
      << recordText(server->record());
  const auto portTests = server->record().find({{"event", "\"rx\""},
                                                {"type", "13000"},
                                                {"to_ip", std::to_string(0x7F000066u)},
                                                {"to_port", "24313"}});
  EXPECT_EQ(1u, portTests.size()) << recordText(server->record());
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DirectoryNatRerun,
    testing::Values(NatScenario{"PortRestricted", "silent silent same", 4, false},
                    NatScenario{"Symmetric1", "silent silent other", 5, false}),
    [](const testing::TestParamInfo<NatScenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qntest

namespace qntest {
namespace {

// Call-progress state of the core's status broadcast (message 39) for a connected call.
constexpr uint32_t kConnected = 11;

// Polls a driver's status broadcasts until one has the state; false at the deadline.
bool waitCallState(UnitDriver& driver, uint32_t state, std::chrono::seconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < limit) {
    const std::string body = driver.waitFor(39, 200);
    if (body.size() >= 4 && readU32(body, 0) == state) return true;
  }
  return false;
}

std::string callCommand(uint32_t command, const std::string& uri = {}) {
  return u32(command) + (uri.empty() ? "" : uri + std::string(1, '\0'));
}

TEST(DirectoryRegistration, CallByNameToADirectlyReachableUnitIsADirectCall) {
  QN_IN_PRIVATE_NETWORK();
  ServerPair pair;
  ASSERT_NO_FATAL_FAILURE(pair.start());
  NetUnit& a = pair.a;
  NetUnit& b = pair.b;
  DirectoryServer& server = *pair.server;
  ASSERT_NO_FATAL_FAILURE(configure(a, "studio-a", "10.99.0.100"));
  ASSERT_NO_FATAL_FAILURE(configure(b, "studio-b", "10.99.0.100"));
  ASSERT_FALSE(
      waitRegistration(server.record(), 0x0A630001, 0x0A630001, std::chrono::seconds(20)).empty());
  ASSERT_FALSE(
      waitRegistration(server.record(), 0x0A630002, 0x0A630002, std::chrono::seconds(20)).empty());
  // Unit B is reported behind a full-cone NAT: reachable at its public address.
  ASSERT_EQ("ok", server.command("nat studio-b 2"));
  std::unique_ptr<UnitDriver> driverA = a.driver();
  std::unique_ptr<UnitDriver> driverB = b.driver();
  ASSERT_TRUE(driverA->send(39, callCommand(0, "rvcp:studio-b@public")));
  EXPECT_TRUE(server.record().waitFor(
      {{"event", "\"rx\""}, {"type", "12100"}, {"ip", std::to_string(0x0A630001u)}}, 1,
      std::chrono::seconds(20)))
      << recordText(server.record());
  ASSERT_TRUE(server.record().waitFor({{"event", "\"tx\""}, {"type", "2000"}}));
  const auto contact = server.record().find({{"event", "\"tx\""}, {"type", "2000"}});
  ASSERT_FALSE(contact.empty()) << recordText(server.record());
  EXPECT_EQ("\"00000002\"", recordField(contact[0], "f_NT"));
  EXPECT_EQ("\"0a630002\"", recordField(contact[0], "f_IP"));
  // The call reaches unit B straight from unit A's signalling port, not through the server,
  // and (the units answer by themselves, their default) both are connected.
  EXPECT_TRUE(waitCallState(*driverA, kConnected, std::chrono::seconds(20)));
  EXPECT_TRUE(waitCallState(*driverB, kConnected, std::chrono::seconds(20)));
  EXPECT_TRUE(b.codec().waitFor(
      {{"event", "\"wire-rx\""}, {"ip", std::to_string(0x0A630001u)}, {"port", "9150"}}))
      << "no datagram from unit A's signalling port";
  for (const char* forwarded : {"12101", "12106", "15000"})
    EXPECT_TRUE(server.record().find({{"event", "\"rx\""}, {"type", forwarded}}).empty())
        << forwarded;
  ASSERT_TRUE(driverA->send(39, callCommand(3)));
}

}  // namespace
}  // namespace qntest
