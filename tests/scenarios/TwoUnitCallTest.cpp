// Two whole units call each other as their users would: by address (both directions, a
// rejection, no common codec) and by name through the directory-server stand-in, driven
// by the front panel's call commands, read back from the call-state broadcasts, the
// stand-ins' records and a capture of the veth between them.
#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "scenarios/TwoUnits.h"
#include "support/CoreUnit.h"

namespace qntest::scenario {
namespace {

// The core's end reasons of the call-state broadcast.
constexpr uint32_t kNormalEnd = 0;
constexpr uint32_t kUnknownDevice = 2;
constexpr uint32_t kBusyDevice = 4;
constexpr uint32_t kRejectedByUser = kBusyDevice;  // a user's reject ends as busy
constexpr uint32_t kNoCommonCodec = 6;
// The phone book the hub sends back to whoever asks for it.
constexpr uint32_t kBuddyListRequest = 26;
constexpr uint32_t kBuddyList = 25;

constexpr int kContactRequest = 12100;
constexpr int kContactInfo = 2000;
constexpr int kContactError = 2001;

// A codec list on the wire (names, each behind its NUL) is the unit's texts in order.
bool listHolds(const std::string& list, const std::vector<std::string>& texts) {
  std::string expected;
  for (const std::string& text : texts) expected += text + std::string(1, '\0');
  return list == expected;
}

// Every datagram of the capture stays inside the test network, and neither codec
// stand-in was asked to send anywhere else.
void expectInsideTestNetwork(TwoUnits& units, const std::vector<Datagram>& wire) {
  for (const Datagram& d : wire) {
    EXPECT_EQ(0u, d.source.rfind("10.99.0.", 0)) << d.source;
    EXPECT_EQ(0u, d.destination.rfind("10.99.0.", 0)) << d.destination;
  }
  for (NetUnit* unit : {&units.a, &units.b})
    EXPECT_TRUE(unit->codec().find({{"event", "\"refused\""}}).empty());
}

struct Side {
  NetUnit* unit;
  UnitDriver* driver;
  const char* address;
  uint32_t value;
  UnitSetup setup;
};

// One call from caller to callee by the URI: rings with the caller's address (or the
// name it was called by), is
// answered, connects directly with the codec lists and first texts on the wire, media
// both ways, the caller hangs up and both end normally.
// The wire of the whole scenario so far in *seen.
void answeredCall(TwoUnits& units, const Side& caller, const Side& callee, const std::string& uri,
                  std::vector<Datagram>* seen = nullptr, const std::string& callerShown = {}) {
  const size_t startsBefore = received(caller.unit->codec(), 125).size();
  ASSERT_TRUE(caller.driver->send(39, callCommand(kCall, uri)));
  CallStatus ring;
  ASSERT_TRUE(waitState(*callee.driver, kIncoming, &ring));
  EXPECT_NE(std::string::npos,
            ring.info.find(callerShown.empty() ? std::string(caller.address) : callerShown))
      << ring.info;
  ASSERT_TRUE(callee.driver->send(39, callCommand(kAccept)));
  ASSERT_TRUE(waitState(*caller.driver, kConnected));
  ASSERT_TRUE(waitState(*callee.driver, kConnected));

  // Each codec was told the other unit's first codec text and started its audio towards
  // the other unit's signalling address, the caller as side 1.
  for (auto [self, other, side] :
       {std::tuple<const Side*, const Side*, uint32_t>{&caller, &callee, 1},
        {&callee, &caller, 0}}) {
    SCOPED_TRACE(self->address);
    const std::vector<std::string> starts = received(self->unit->codec(), 125);
    ASSERT_LT(startsBefore == 0 || self == &callee ? 0u : startsBefore - 1, starts.size());
    const std::string& start = starts.back();
    EXPECT_EQ(other->value, readU32(start, 0));
    EXPECT_EQ(kSignalling, readU32(start, 4) & 0xFFFF);
    EXPECT_EQ(side, readU32(start, 8));
    const std::vector<std::string> texts = received(self->unit->codec(), 145);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(0u, texts.back().find(other->setup.codecTexts.front())) << texts.back();
    // The other unit's first media packet reached this codec.
    EXPECT_TRUE(self->unit->codec().waitFor({{"dir", "\"tx\""}, {"code", "87"}}));
  }

  ASSERT_TRUE(caller.driver->send(39, callCommand(kHangUp)));
  CallStatus endCaller, endCallee;
  ASSERT_TRUE(waitState(*caller.driver, kIdle, &endCaller));
  ASSERT_TRUE(waitState(*callee.driver, kIdle, &endCallee));
  EXPECT_EQ(kNormalEnd, endCaller.cause);
  EXPECT_EQ(kNormalEnd, endCallee.cause);
  EXPECT_TRUE(caller.unit->codec().waitFor({{"dir", "\"rx\""}, {"code", "126"}}));
  EXPECT_TRUE(callee.unit->codec().waitFor({{"dir", "\"rx\""}, {"code", "126"}}));

  const std::vector<Datagram> wire = units.wire();
  if (seen != nullptr) *seen = wire;
  const std::vector<Datagram> queries = ofType(wire, rvcp::kQuery, caller.address);
  const std::vector<Datagram> readies = ofType(wire, rvcp::kReady, callee.address);
  const std::vector<Datagram> calls = ofType(wire, rvcp::kCall, caller.address);
  const std::vector<Datagram> accepts = ofType(wire, rvcp::kAccept, callee.address);
  ASSERT_FALSE(queries.empty());
  ASSERT_FALSE(readies.empty());
  ASSERT_FALSE(calls.empty());
  ASSERT_FALSE(accepts.empty());
  for (const char* tag : {"SL", "RL"}) {
    EXPECT_TRUE(listHolds(queries.back().raw(tag), caller.setup.codecTexts))
        << tag << " " << queries.back().raw(tag);
    EXPECT_TRUE(listHolds(readies.back().raw(tag), callee.setup.codecTexts))
        << tag << " " << readies.back().raw(tag);
  }
  EXPECT_EQ(caller.setup.codecTexts.front(), calls.back().text("SF"));
  EXPECT_EQ(callee.setup.codecTexts.front(), accepts.back().text("SF"));
  EXPECT_EQ(callee.address, queries.back().destination);
  EXPECT_EQ(kSignalling, queries.back().destinationPort);
  EXPECT_FALSE(ofType(wire, rvcp::kBye, caller.address).empty());
  // Media (the codecs' streams, beside the signalling on the same port) crossed both ways.
  for (auto [from, to] : {std::pair<const char*, const char*>{caller.address, callee.address},
                          {callee.address, caller.address}}) {
    const size_t media = std::count_if(wire.begin(), wire.end(), [&](const Datagram& d) {
      return d.type == -1 && d.source == from && d.destination == to &&
             d.destinationPort != kDirectoryPort;
    });
    EXPECT_LT(0u, media) << from << " -> " << to;
  }
}

class TwoUnitsByAddress : public testing::Test {
 protected:
  UnitSetup setupA{"studio-a", "public", "", {"G.722", "PCM"}};
  UnitSetup setupB{"studio-b", "public", "", {"PCM", "G.722"}};
  Side sideA() { return {&units.a, units.driverA.get(), kTextA, kAddressA, setupA}; }
  Side sideB() { return {&units.b, units.driverB.get(), kTextB, kAddressB, setupB}; }
  TwoUnits units;
};

TEST_F(TwoUnitsByAddress, ACallsBWhichRingsAnswersConnectsAndEndsWithTheHangUp) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  std::vector<Datagram> wire;
  ASSERT_NO_FATAL_FAILURE(answeredCall(units, sideA(), sideB(), addressUri(kAddressB), &wire));
  expectInsideTestNetwork(units, wire);
}

TEST_F(TwoUnitsByAddress, BCallsABackAfterACall) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  ASSERT_NO_FATAL_FAILURE(answeredCall(units, sideA(), sideB(), addressUri(kAddressB)));
  ASSERT_NO_FATAL_FAILURE(answeredCall(units, sideB(), sideA(), addressUri(kAddressA)));
}

TEST_F(TwoUnitsByAddress, BRejectsTheCall) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
  ASSERT_TRUE(waitState(*units.driverB, kIncoming));
  ASSERT_TRUE(units.driverB->send(39, callCommand(kReject)));
  CallStatus end;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &end));
  EXPECT_EQ(kRejectedByUser, end.cause);
  EXPECT_TRUE(waitState(*units.driverB, kIdle));
  const std::vector<Datagram> wire = units.wire();
  EXPECT_FALSE(ofType(wire, rvcp::kReject, kTextB).empty());
  EXPECT_TRUE(received(units.a.codec(), 125).empty());
  EXPECT_TRUE(received(units.b.codec(), 125).empty());
  expectInsideTestNetwork(units, wire);
}

TEST_F(TwoUnitsByAddress, WithoutACommonCodecTheCallEndsBeforeRinging) {
  QN_IN_PRIVATE_NETWORK();
  setupA.codecTexts = {"G.722"};
  setupB.codecTexts = {"AAC-LD", "PCM"};
  ASSERT_TRUE(units.up(setupA, setupB));
  ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
  CallStatus end;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &end));
  EXPECT_EQ(kNoCommonCodec, end.cause);
  EXPECT_FALSE(waitState(*units.driverB, kIncoming, nullptr, 2s));
  const std::vector<Datagram> wire = units.wire();
  ASSERT_FALSE(ofType(wire, rvcp::kQuery, kTextA).empty());
  EXPECT_TRUE(listHolds(ofType(wire, rvcp::kQuery, kTextA).back().raw("SL"), setupA.codecTexts));
  EXPECT_FALSE(ofType(wire, rvcp::kReject, kTextB).empty());
  EXPECT_TRUE(ofType(wire, rvcp::kCall).empty());
  EXPECT_TRUE(received(units.a.codec(), 125).empty());
  EXPECT_TRUE(received(units.b.codec(), 125).empty());
}

// While B rings, A's CALL goes once a second and B answers each with an ALERTING: a
// few datagrams a second each way and next to no CPU, however long it rings. Answered
// after 20 s, the call still connects.
TEST_F(TwoUnitsByAddress, ARingingCallIsQuietAndStillConnectsWhenAnsweredLate) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
  ASSERT_TRUE(waitState(*units.driverB, kIncoming));
  const auto rang = std::chrono::steady_clock::now();
  const double from =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const pid_t telephony[2] = {units.a.pidOf("telephony"), units.b.pidOf("telephony")};
  const long before[2] = {TwoUnits::cpuTicks(telephony[0]), TwoUnits::cpuTicks(telephony[1])};
  // Ten seconds of ringing: the call neither ends nor connects.
  EXPECT_FALSE(waitState(*units.driverA, kIdle, nullptr, 10s));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - rang).count();
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "A" : "B");
    const long used = TwoUnits::cpuTicks(telephony[i]) - before[i];
    EXPECT_LT(static_cast<double>(used), 0.02 * seconds * static_cast<double>(ticksPerSecond))
        << used << " ticks in " << seconds << " s";
  }
  size_t aToB = 0, bToA = 0, calls = 0;
  for (const Datagram& d : units.wire()) {
    if (d.type < 0 || d.time < from || d.time > from + seconds) continue;
    if (d.source == kTextA) ++aToB;
    if (d.source == kTextB) ++bToA;
    if (d.type == rvcp::kCall) ++calls;
  }
  EXPECT_LE(aToB, static_cast<size_t>(4 * seconds)) << "A to B in " << seconds << " s";
  EXPECT_LE(bToA, static_cast<size_t>(4 * seconds)) << "B to A in " << seconds << " s";
  EXPECT_LE(static_cast<double>(calls), seconds + 2) << "one CALL a second";
  EXPECT_GE(static_cast<double>(calls), seconds / 2.5) << "the CALL still repeats";
  // Answered once it has rung for 20 s.
  const auto twenty = rang + 20s - std::chrono::steady_clock::now();
  EXPECT_FALSE(waitState(*units.driverA, kIdle, nullptr,
                         std::chrono::duration_cast<std::chrono::milliseconds>(twenty)));
  ASSERT_TRUE(units.driverB->send(39, callCommand(kAccept)));
  EXPECT_TRUE(waitState(*units.driverA, kConnected, nullptr, 30s));
  EXPECT_TRUE(waitState(*units.driverB, kConnected, nullptr, 30s));
  ASSERT_TRUE(units.driverA->send(39, callCommand(kHangUp)));
  EXPECT_TRUE(waitState(*units.driverA, kIdle, nullptr, 30s));
  EXPECT_TRUE(waitState(*units.driverB, kIdle, nullptr, 30s));
  if (HasFailure()) units.dump();
}

// Holds both call engines still while it lives, and lets them go on at its end.
struct HeldEngines {
  pid_t pids[2];
  HeldEngines(pid_t a, pid_t b) : pids{a, b} {
    for (pid_t pid : pids)
      if (pid > 0) kill(pid, SIGSTOP);
  }
  ~HeldEngines() {
    for (pid_t pid : pids)
      if (pid > 0) kill(pid, SIGCONT);
  }
};

// A and B call each other at once, each user's call reaching its own call engine before the
// other's QUERY: each answers the other's QUERY busy, so both users hear busy at once, no
// QUERY goes out twice, and a call placed afterwards connects.
TEST_F(TwoUnitsByAddress, CrossingCallsEndBusyOnBothAtOnceAndALaterCallConnects) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(units.up(setupA, setupB));
  const auto sent = std::chrono::steady_clock::now();
  {
    // Two commands sent one after the other do not cross on a loaded machine: B's engine may
    // take A's QUERY first, and then A's call rightly goes on. Both engines are held until
    // each hub has passed its user's call on (the hub answers the driver's next request after
    // it), so each engine reads its own call before the peer's QUERY.
    const pid_t engineA = units.a.pidOf("telephony"), engineB = units.b.pidOf("telephony");
    ASSERT_GT(engineA, 0);
    ASSERT_GT(engineB, 0);
    HeldEngines held(engineA, engineB);
    ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
    ASSERT_TRUE(units.driverB->send(39, callCommand(kCall, addressUri(kAddressA))));
    for (UnitDriver* driver : {units.driverA.get(), units.driverB.get()}) {
      const size_t before = driver->count(kBuddyList);
      ASSERT_TRUE(driver->send(kBuddyListRequest, ""));
      const auto limit = std::chrono::steady_clock::now() + 5s;
      while (driver->count(kBuddyList) == before && std::chrono::steady_clock::now() < limit)
        driver->waitFor(kBuddyList, 50);
      ASSERT_GT(driver->count(kBuddyList), before) << "the hub answered";
    }
  }
  for (UnitDriver* driver : {units.driverA.get(), units.driverB.get()}) {
    SCOPED_TRACE(driver == units.driverA.get() ? "A" : "B");
    CallStatus end;
    ASSERT_TRUE(waitState(*driver, kIdle, &end, 15s));
    EXPECT_EQ(kBusyDevice, end.cause);
  }
  // Well before the ten seconds of QUERYs that end in a time-out; on the wire, each busy
  // answer within a second of the QUERY it answers.
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_LT(took, 5.0) << "both ended";
  const std::vector<Datagram> wire = units.wire();
  for (auto [caller, callee] : {std::pair{kTextA, kTextB}, std::pair{kTextB, kTextA}}) {
    SCOPED_TRACE(caller);
    const std::vector<Datagram> queries = ofType(wire, rvcp::kQuery, caller);
    const std::vector<Datagram> busy = ofType(wire, rvcp::kReject, callee);
    ASSERT_EQ(1u, queries.size()) << "no QUERY repeated";
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ("Busy", busy.front().text("CT"));
    EXPECT_LT(busy.front().time - queries.front().time, 1.0);
  }
  EXPECT_TRUE(ofType(wire, rvcp::kCall).empty());
  ASSERT_NO_FATAL_FAILURE(answeredCall(units, sideA(), sideB(), addressUri(kAddressB)));
}

// The call-state broadcasts of a unit since the round began: the last one is its state.
struct Heard {
  UnitDriver* driver;
  CallStatus last;
  bool any = false;
  // Takes what arrived, polling a few milliseconds for more.
  void take() {
    for (std::string body = driver->waitFor(39, 5); body != "<none>";
         body = driver->waitFor(39, 5)) {
      last = statusOf(body);
      any = true;
    }
  }
};

// With autoanswer on, A calls B and B calls A the given milliseconds later (each user's call
// as the front panel sends it): when one call reached the other unit first, that call goes
// on and both units connect; when the calls cross, both end busy. Never one unit
// waiting for the other: one outcome or the other on both, within a second on the wire, at
// every gap. The same two units serve every gap, each round ending with both idle.
TEST_F(TwoUnitsByAddress, CallsAFewMillisecondsApartBothConnectOrBothEndBusyWithinASecond) {
  QN_IN_PRIVATE_NETWORK();
  setupA.autoanswer = setupB.autoanswer = true;
  ASSERT_TRUE(units.up(setupA, setupB));
  for (int gap : {0, 1, 2, 3, 4, 5, 10, 50}) {
    SCOPED_TRACE("B calls " + std::to_string(gap) + " ms after A");
    Heard a{units.driverA.get(), {}}, b{units.driverB.get(), {}};
    a.take();
    b.take();
    a.any = b.any = false;
    const double began =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, addressUri(kAddressB))));
    // The gap between the two users' calls is the scenario's input, not a wait for a result.
    std::this_thread::sleep_until(sent + std::chrono::milliseconds(gap));
    ASSERT_TRUE(units.driverB->send(39, callCommand(kCall, addressUri(kAddressA))));

    const auto connected = [](const Heard& h) { return h.any && h.last.state == kConnected; };
    const auto busy = [](const Heard& h) {
      return h.any && h.last.state == kIdle && h.last.cause == kBusyDevice;
    };
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!(connected(a) && connected(b)) && !(busy(a) && busy(b)) &&
           std::chrono::steady_clock::now() < limit) {
      a.take();
      b.take();
    }
    const bool bothConnected = connected(a) && connected(b);
    ASSERT_TRUE(bothConnected || (busy(a) && busy(b)))
        << "A " << a.last.state << "/" << a.last.cause << ", B " << b.last.state << "/"
        << b.last.cause;

    // On the wire: from the first QUERY of the round to the ACCEPT of the call that went
    // on, or to the second busy REJECT.
    std::vector<Datagram> round;
    for (const Datagram& d : units.wire())
      if (d.time >= began - 0.5 && d.type != -1) round.push_back(d);
    const std::vector<Datagram> queries = ofType(round, rvcp::kQuery);
    ASSERT_FALSE(queries.empty());
    double decided = 0;
    if (bothConnected) {
      EXPECT_NE(std::string::npos, a.last.info.find(kTextB)) << a.last.info;
      EXPECT_NE(std::string::npos, b.last.info.find(kTextA)) << b.last.info;
      const std::vector<Datagram> accepts = ofType(round, rvcp::kAccept);
      ASSERT_FALSE(accepts.empty());
      decided = accepts.front().time;
    } else {
      for (const char* from : {kTextA, kTextB}) {
        const std::vector<Datagram> rejects = ofType(round, rvcp::kReject, from);
        ASSERT_FALSE(rejects.empty()) << from;
        EXPECT_EQ("Busy", rejects.front().text("CT"));
        decided = std::max(decided, rejects.front().time);
      }
    }
    EXPECT_LT(decided - queries.front().time, 1.0) << (bothConnected ? "connected" : "busy");
    std::printf("gap %2d ms: %s after %.3f s\n", gap, bothConnected ? "connected" : "busy",
                decided - queries.front().time);

    if (bothConnected) {
      ASSERT_TRUE(units.driverA->send(39, callCommand(kHangUp)));
      ASSERT_TRUE(waitState(*units.driverA, kIdle));
      ASSERT_TRUE(waitState(*units.driverB, kIdle));
    }
  }
}

class TwoUnitsByName : public TwoUnitsByAddress {
 protected:
  TwoUnitsByName() {
    setupA.group = setupB.group = "newsroom";
    setupA.groupPassword = setupB.groupPassword = "desk-42";
  }
  // Both units up with the directory stand-in and registered there with their names.
  void registered() {
    ASSERT_TRUE(units.up(setupA, setupB, true));
    for (auto [address, name] :
         {std::pair<uint32_t, const char*>{kAddressA, "studio-a"}, {kAddressB, "studio-b"}}) {
      SCOPED_TRACE(name);
      const auto limit = std::chrono::steady_clock::now() + 30s;
      std::string line;
      while (std::chrono::steady_clock::now() < limit) {
        line = units.waitRegistration(address, 1s);
        if (recordField(line, "dn") == "\"" + std::string(name) + "\"") break;
      }
      ASSERT_EQ("\"" + std::string(name) + "\"", recordField(line, "dn"));
      EXPECT_EQ("\"newsroom\"", recordField(line, "gn"));
      EXPECT_EQ("true", recordField(line, "pw_ok"));
      EXPECT_EQ("true", recordField(line, "ph_ok"));
    }
    // Each core heard its unit's registered report.
    for (UnitDriver* driver : {units.driverA.get(), units.driverB.get()})
      EXPECT_NE("<none>", driver->waitFor(14, 10000));
  }
};

TEST_F(TwoUnitsByName, RegisteredUnitsCallByNameAndGroupDirectly) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(registered());
  // B behind a full-cone NAT: the contact's answer sends the call straight to B.
  ASSERT_EQ("ok", units.directoryCommand("nat studio-b 2"));
  std::vector<Datagram> wire;
  ASSERT_NO_FATAL_FAILURE(
      answeredCall(units, sideA(), sideB(), "rvcp:studio-b@newsroom", &wire, "studio-a@newsroom"));
  const std::vector<Datagram> requests = ofType(wire, kContactRequest, kTextA);
  const std::vector<Datagram> answers = ofType(wire, kContactInfo, kDirectoryText);
  ASSERT_FALSE(requests.empty());
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ("studio-b", requests.front().text("DN"));
  EXPECT_EQ("newsroom", requests.front().text("GN"));
  EXPECT_EQ(kTextA, answers.front().destination);
  // The direct method: the QUERY went to B's own address after the contact's answer.
  const std::vector<Datagram> queries = ofType(wire, rvcp::kQuery, kTextA);
  ASSERT_FALSE(queries.empty());
  EXPECT_LT(answers.front().time, queries.front().time);
  EXPECT_EQ(kTextB, queries.front().destination);
  expectInsideTestNetwork(units, wire);
}

TEST_F(TwoUnitsByName, ANameTheServerDoesNotKnowEndsWithUnknownDevice) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(registered());
  ASSERT_TRUE(units.driverA->send(39, callCommand(kCall, "rvcp:studio-z@newsroom")));
  CallStatus end;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &end, 20s));
  EXPECT_EQ(kUnknownDevice, end.cause);
  const std::vector<Datagram> wire = units.wire();
  EXPECT_FALSE(ofType(wire, kContactError, kDirectoryText).empty());
  EXPECT_TRUE(ofType(wire, rvcp::kQuery).empty());
}

}  // namespace
}  // namespace qntest::scenario
