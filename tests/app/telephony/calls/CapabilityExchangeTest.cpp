// The capability exchange and the in-call measurements of a call state, on a recording
// host: the codec list and the common-codec check as tables, the contents of QUERY,
// READY, FWD_QUERY and FWD_READY, the answers and rejections by state, the
// CONTACT_ACCEPT reactions, the round trip in 32-bit arithmetic and the packet-pair
// channel estimate with a hand-driven wall clock.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using qntest::Datagram;
using qntest::hostIp;
using qntest::SentDatagram;

// The two SSRCs differ so that a test can tell whose identity a message carries: QUERY and the
// reflected round trip carry the own one, while READY returns the one of its requester.
constexpr uint32_t kOwnSsrc = 0x0A0B0C0D;
constexpr uint32_t kPeerSsrc = 0x11223344;
constexpr uint16_t kOwnPort = 9150;
// In microseconds, the unit of call->timeout. The tests expect this value after a successful step
// of the exchange and -1 after a failed check of a called unit.
constexpr int32_t kOneSecond = 1000000;
const uint32_t kPeerIp = hostIp("10.99.0.2");
const uint32_t kOtherIp = hostIp("10.99.0.3");
constexpr uint16_t kPeerPort = 9150;
// Differs from the 9150 that the unit and its peer share, so a reply that went to the wrong sender
// shows up in the port as well as in the address.
constexpr uint16_t kOtherPort = 9200;

// The wall clock to the microsecond, for the measurements.
class MicroClock : public qntest::ManualClock {
 public:
  // Replaces the time source behind wallClock(). The value stays put until set() is called, so a
  // test decides exactly when a packet is processed.
  uint64_t wallUs() override { return us; }
  void set(uint32_t seconds, uint32_t micros) {
    // The cast comes before the multiplication: 1766300000 seconds are about 1.8e15 microseconds,
    // far more than 32 bits hold.
    us = static_cast<uint64_t>(seconds) * 1000000u + micros;
  }
  uint64_t us = 0;
};

// Builds a list field as SL and RL carry it, with a NUL after each name and also after the last.
// AAC and MP2 give the 8 bytes AAC, NUL, MP2, NUL. The result has to be compared and passed with
// its length, since a C string would end at the first name.
std::string names(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* n : list) out += std::string(n) + '\0';
  return out;
}

// sl and rl go into the datagram as given, so the caller supplies the NUL after each name,
// normally through names(). DT and DV are written without a NUL, as makeQuery sends them too.
std::vector<uint8_t> queryDatagram(uint32_t ssrc, const std::string& sl, const std::string& rl,
                                   const char* name = "Studio A") {
  return Datagram(rvcp::kQuery, ssrc)
      .bytes(rvcp::kTagDT, "IP Codec")
      .bytes(rvcp::kTagDV, "1.0")
      .bytes(rvcp::kTagSL, sl)
      .bytes(rvcp::kTagRL, rl)
      .text(rvcp::kTagDG, "east")
      .text(rvcp::kTagDN, name)
      .build();
}

class Capability : public testing::Test {
 protected:
  Capability() {
    CIpClientData own = CIpClientData::defaultOwnIdentity();
    own.ssrc = kOwnSsrc;
    own.publicIp = hostIp("10.99.0.1");
    own.publicPort = 9150;
    own.requestId = 0x99;
    copyField(own.name, sizeof own.name, "Studio Own");
    call = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                               std::vector<CIpClientData>{own});
    call->ownPort = kOwnPort;
    copyField(host.version, sizeof host.version, "4.5.6");
    // Two texts in the form name/rate/channels. The tests rely on G.722 and AAC finding a match
    // here and on MP2 finding none.
    host.codecNames = {"AAC-LD/48000/2", "G.722/16000/1"};
  }

  // The datagram as the parser leaves it for the member: in receiveBuffer, with its
  // sender as the current client.
  void receive(const std::vector<uint8_t>& datagram, uint32_t ip = kPeerIp,
               uint16_t port = kPeerPort, uint32_t ssrc = kPeerSsrc) {
    // The copy does not clear what an earlier, longer datagram left behind it, so receiveLength
    // has to be set together with the bytes.
    std::memcpy(call->received.receiveBuffer, datagram.data(), datagram.size());
    call->received.receiveLength = static_cast<uint32_t>(datagram.size());
    call->received.sourceIp = ip;
    call->received.sourcePort = port;
    call->received.messageSsrc = ssrc;
    // Starting from an empty client keeps the connection type or name of an earlier case out of
    // the next one. Name and group are then fixed values and are not read from the datagram: a
    // test that needs another caller name overwrites it after receive().
    call->currentClient = CIpClientData();
    call->currentClient.publicIp = ip;
    call->currentClient.publicPort = port;
    call->currentClient.ssrc = ssrc;
    copyField(call->currentClient.name, sizeof call->currentClient.name, "Studio A");
    copyField(call->currentClient.group, sizeof call->currentClient.group, "east");
  }
  // A call taken with the peer at kPeerIp:kPeerPort in the given state.
  void takeCall(uint32_t state) {
    // Sets the identity of the peer but leaves repeatCount, connectionType and localPort as they
    // were, so a test that depends on one of them sets it itself or builds on the earlier value.
    call->peer.valid = 1;
    call->peer.publicIp = kPeerIp;
    call->peer.publicPort = kPeerPort;
    call->peer.ssrc = kPeerSsrc;
    copyField(call->peer.name, sizeof call->peer.name, "Studio A");
    copyField(call->peer.group, sizeof call->peer.group, "east");
    // The state is kept twice, in the call and in the record of the peer. Tests of a fresh
    // take-over put the record's copy back to CC_IDLE afterwards; the others need both to agree.
    call->state = state;
    call->peer.callState = state;
  }
  // Picks the datagrams of one type in the order of sending. A test uses it where a step may send
  // other messages too, and host.datagrams where the total count matters.
  std::vector<SentDatagram> sentOf(uint16_t type) const {
    std::vector<SentDatagram> out;
    for (const SentDatagram& d : host.datagrams)
      if (d.type() == type) out.push_back(d);
    return out;
  }

  // Declared before the call, so the host is there when the constructor builds the call on its
  // server record, and it outlives the call on destruction.
  qntest::RecordingHost host;
  std::unique_ptr<CIpTelephonyState> call;
};

// ---- codec list and check

TEST_F(Capability, CodecListTable) {
  // Lengths chosen around the limit of 128 bytes. A text is taken while the bytes written so far
  // plus its full length stay below 128. With 60, 60 and 10 characters, 0 + 60 and 61 + 60 = 121
  // pass, but 122 + 10 = 132 does not.
  const std::string t100(100, 'L'), t40(40, 'M'), t127(127, 'N'), t128(128, 'O');
  const std::string t60a(60, 'a'), t60b(60, 'b'), t10(10, 'c');
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    // The list as it stands in the buffer, NULs included. A text that does not fit ends the list
    // instead of being skipped: after a first text of 128 characters the short PCM is not listed
    // either.
    std::string list;
  } cases[] = {
      {"names before the slash, in order",
       {"AAC-LD/48000/2", "G.722/16000/1", "PCM"},
       names({"AAC-LD", "G.722", "PCM"})},
      {"a name is listed once",
       {"G.722/16000/1", "AAC-LD/48000/2", "G.722/48000/2"},
       names({"G.722", "AAC-LD"})},
      {"100 + 40 reaches 128: only the first", {t100, t40}, t100 + '\0'},
      {"127 characters fill the 128 bytes", {t127}, t127 + '\0'},
      {"a first text of 128 gives an empty list", {t128, "PCM"}, ""},
      {"the limit counts the whole next text", {t60a, t60b, t10}, t60a + '\0' + t60b + '\0'},
      {"the limit counts what is written so far",
       {"A/" + std::string(100, 'x'), "B/50"},
       names({"A", "B"})},
      {"no texts", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.codecNames = c.texts;
    host.clearRecords();
    // Exactly as large as the limit. The case of 127 characters fills it to the last byte with its
    // NUL, so nothing terminates the buffer beyond the returned length.
    char buffer[CIpTelephonyState::kCodecListLimit] = {};
    const uint32_t length = call->addCodecList(host, buffer);
    // Compared by length, because the NULs between the names are part of the result.
    EXPECT_EQ(c.list, std::string(buffer, length));
    EXPECT_LE(length, CIpTelephonyState::kCodecListLimit);
    // sz counts the host's texts, including duplicates and those left out for lack of room, not
    // the names that were written.
    EXPECT_TRUE(host.logged(
        "CIpTelephonyState::addCodecList:(sz=" + std::to_string(c.texts.size()) + ")\n"))
        << host.logText();
  }
  // The names are logged as they are written, without the part from the slash on.
  host.codecNames = {"AAC-LD/48000/2", "G.722/16000/1"};
  host.clearRecords();
  char buffer[CIpTelephonyState::kCodecListLimit] = {};
  call->addCodecList(host, buffer);
  EXPECT_TRUE(host.logged("CIpTelephonyState::addCodecList: AAC-LD\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::addCodecList: G.722\n"));
}

TEST_F(Capability, CheckTable) {
  // An unset optional leaves the field out of the datagram, while an empty string sends the field
  // with length zero. The check treats both alike and leaves the flag clear.
  const std::optional<std::string> none;
  struct Case {
    const char* what;
    std::vector<std::string> own;
    std::optional<std::string> sl, rl;  // the list fields, each name with its NUL
    // The result is 1 if both flags are. SL decides the encoder and RL the decoder, by comparing a
    // name with an own text over the shorter of the two lengths: G.7 matches G.722/16000/1 in 3
    // characters, while G.72X differs in the fifth. An empty own text is excluded, as a comparison
    // over zero characters would match anything.
    uint32_t result, encoder, decoder;
  } cases[] = {
      {"a name matches a longer own text",
       {"AAC-LD/48000/2"},
       names({"AAC"}),
       names({"AAC"}),
       1,
       1,
       1},
      {"a longer name matches a shorter own text",
       {"AAC"},
       names({"AAC-LD"}),
       names({"AAC-LD"}),
       1,
       1,
       1},
      {"the second name and the second text",
       {"PCM/48000", "G.722/16000"},
       names({"MP2", "G.722"}),
       names({"MP2", "PCM"}),
       1,
       1,
       1},
      {"no common decoder", {"G.722/16000/1"}, names({"G.722"}), names({"G.711"}), 0, 1, 0},
      {"no common encoder", {"G.722/16000/1"}, names({"MP2"}), names({"G.722"}), 0, 0, 1},
      {"names that differ within the shorter length",
       {"G.722/16000/1"},
       names({"G.7"}),
       names({"G.72X"}),
       0,
       1,
       0},
      {"an empty own list matches nothing", {}, names({"G.722"}), names({"G.722"}), 0, 0, 0},
      {"a missing SL leaves the encoder clear", {"G.722"}, none, names({"G.722"}), 0, 0, 1},
      {"a missing RL leaves the decoder clear", {"G.722"}, names({"G.722"}), none, 0, 1, 0},
      {"empty names are skipped",
       {"G.722"},
       std::string("\0\0G.722\0", 8),
       names({"G.722"}),
       1,
       1,
       1},
      {"an empty list field", {"G.722"}, std::string(), names({"G.722"}), 0, 0, 1},
      {"an empty own text names no codec", {""}, names({"G.722"}), names({"G.722"}), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.codecNames = c.own;
    Datagram d(rvcp::kQuery, kPeerSsrc);
    if (c.sl) d.bytes(rvcp::kTagSL, *c.sl);
    if (c.rl) d.bytes(rvcp::kTagRL, *c.rl);
    receive(d.build());
    // Both flags start at 1, so a 0 afterwards shows that the check clears them itself, even when
    // the field is missing or the own list is empty.
    call->capability.encoderOk = call->capability.decoderOk = 1;
    EXPECT_EQ(c.result, call->CheckCodecsOK(host));
    EXPECT_EQ(c.encoder, call->capability.encoderOk);
    EXPECT_EQ(c.decoder, call->capability.decoderOk);
  }
}

TEST_F(Capability, CheckLogsEveryNameAndEveryMatch) {
  host.codecNames = {"AAC-LD/48000/2", "G.722/16000/1"};
  // SL has one name that matches and one that does not, which shows that the search goes on after
  // a match: MP2 is still logged with index 1.
  receive(Datagram(rvcp::kQuery, kPeerSsrc)
              .bytes(rvcp::kTagSL, names({"AAC", "MP2"}))
              .bytes(rvcp::kTagRL, names({"G.722"}))
              .build());
  EXPECT_EQ(1u, call->CheckCodecsOK(host));
  // size is the number of names in the field and l its length in bytes. AAC and MP2 make 2 names
  // and 8 bytes, yet the text shows AAC alone, since printing ends at the first NUL.
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:(size=2,enc=AAC,l=8)\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:Enc (AAC,0)\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:Enc (MP2,1)\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:Enc (AAC, AAC-LD/48000/2)\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:(size=1,dec=G.722,l=6)\n"));
  // The decoder lines have a space before the index and the encoder lines have none; the test
  // compares the text exactly.
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:Dec (G.722, 0)\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::CheckCodecsOK:Dec (G.722, G.722/16000/1)\n"));
}

// ---- the messages

TEST_F(Capability, QueryGoesToThePeerWithTheOwnSsrcAndTheLists) {
  takeCall(CC_CONTACT_CSD);
  // 20 characters, longer than what QUERY carries of a version. The DV field is cut to 15.
  copyField(host.version, sizeof host.version, "10.20.30-beta.123456");
  call->makeQuery(host);
  ASSERT_EQ(1u, host.datagrams.size());
  const SentDatagram& q = host.datagrams[0];
  EXPECT_TRUE(q.fromPort);
  // The QUERY goes to the address in the peer record. No datagram has been received here, so the
  // current client plays no part.
  EXPECT_EQ(kPeerIp, q.ip);
  EXPECT_EQ(kPeerPort, q.port);
  EXPECT_EQ(kOwnPort, q.localPort);
  EXPECT_EQ(rvcp::kQuery, q.type());
  EXPECT_EQ(kOwnSsrc, q.ssrc());
  EXPECT_TRUE(q.scrambled());
  EXPECT_EQ("IP Codec", q.field(rvcp::kTagDT));
  EXPECT_EQ("10.20.30-beta.1", q.field(rvcp::kTagDV));  // 15 characters, no NUL
  EXPECT_EQ(names({"AAC-LD", "G.722"}), q.field(rvcp::kTagSL));
  EXPECT_EQ(names({"AAC-LD", "G.722"}), q.field(rvcp::kTagRL));
  // The fixture gives the own identity a name but no group, and public is what the message then
  // carries. The name goes out twice, in DN and in PF.
  EXPECT_EQ(std::string("public\0", 7), q.field(rvcp::kTagDG));
  EXPECT_EQ(std::string("Studio Own\0", 11), q.field(rvcp::kTagDN));
  EXPECT_EQ(std::string("Studio Own\0", 11), q.field(rvcp::kTagPF));
  // Connection status 2, "try peer".
  const auto status = host.notificationsOf(36);
  ASSERT_EQ(1u, status.size());
  // The notification data is a 32-bit value with its low byte first. The length of 4 is needed, as
  // the literal alone would end after the first byte.
  EXPECT_EQ(std::string("\2\0\0\0", 4), status[0].dataText());
}

TEST_F(Capability, QueryForACallByAddressNamesTheOwnAddress) {
  takeCall(CC_CONTACT_CSD);
  // The peer has a one-character name and no group. The QUERY then gives the own address and port
  // in place of the own name, and a single space as the group.
  call->peer.name[0] = 'x';
  call->peer.name[1] = '\0';
  call->peer.group[0] = '\0';
  call->makeQuery(host);
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(std::string("10.99.0.1:9150\0", 15), host.datagrams[0].field(rvcp::kTagDN));
  EXPECT_EQ(std::string(" \0", 2), host.datagrams[0].field(rvcp::kTagDG));
}

TEST_F(Capability, ReadyGoesToTheRequesterWithItsSsrc) {
  takeCall(CC_CONTACT_RSD);
  // The sender differs from the peer taken above in address, port and SSRC, so the checks below
  // show that READY answers the unit that asked and not the recorded peer. The SSRC also differs
  // from the one inside the datagram, so it comes from what the parser stored.
  receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"G.722"})), kOtherIp, kOtherPort,
          0x55667788);
  call->makeReady(host);
  ASSERT_EQ(1u, host.datagrams.size());
  const SentDatagram& r = host.datagrams[0];
  EXPECT_TRUE(r.fromPort);
  EXPECT_EQ(kOtherIp, r.ip);
  EXPECT_EQ(kOtherPort, r.port);
  EXPECT_EQ(kOwnPort, r.localPort);
  EXPECT_EQ(rvcp::kReady, r.type());
  EXPECT_EQ(0x55667788u, r.ssrc());
  EXPECT_EQ("IP Codec", r.field(rvcp::kTagDT));
  EXPECT_EQ("4.5.6", r.field(rvcp::kTagDV));
  EXPECT_EQ(names({"AAC-LD", "G.722"}), r.field(rvcp::kTagSL));
  EXPECT_EQ(names({"AAC-LD", "G.722"}), r.field(rvcp::kTagRL));
  // PF is part of QUERY but not of READY.
  EXPECT_FALSE(r.has(rvcp::kTagPF));
}

TEST_F(Capability, ForwardedFormsGoToTheServerWithOneListTwice) {
  takeCall(CC_IDLE);
  // Too long for the message: DN of FWD_QUERY carries 31 characters and the NUL.
  copyField(call->peer.name, sizeof call->peer.name, std::string(40, 'P').c_str());
  // Address and port are 0, as in the other tests of forwarded messages. The replies need neither,
  // because they go to the server.
  receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"G.722"})), 0, 0);
  // receive() has set the name to Studio A. With a name of its own, the caller can be told from
  // the peer: FWD_QUERY names the peer and FWD_READY the current client.
  copyField(call->currentClient.name, sizeof call->currentClient.name, "Caller");
  call->FwdQuery(host);
  call->FwdReady(host);
  ASSERT_EQ(2u, host.datagrams.size());
  const SentDatagram& q = host.datagrams[0];
  // Forwarded messages do not leave from the port of the call, and they carry the directory SSRC
  // in place of the own one.
  EXPECT_FALSE(q.fromPort);
  EXPECT_EQ(0u, q.port);
  EXPECT_EQ(host.serverAddress(), q.ip);
  EXPECT_EQ(rvcp::kFwdQuery, q.type());
  EXPECT_EQ(host.directorySsrcValue(), q.ssrc());
  EXPECT_EQ(std::string(31, 'P') + '\0', q.field(rvcp::kTagDN));
  EXPECT_EQ(std::string("east\0", 5), q.field(rvcp::kTagDG));
  // DT and DV end with a NUL in the forwarded form, whereas QUERY and READY send the same texts
  // without it.
  EXPECT_EQ(std::string("IP Codec\0", 9), q.field(rvcp::kTagDT));
  EXPECT_EQ(std::string("4.5.6\0", 6), q.field(rvcp::kTagDV));
  EXPECT_EQ(names({"AAC-LD", "G.722"}), q.field(rvcp::kTagSL));
  EXPECT_EQ(names({"AAC-LD", "G.722"}), q.field(rvcp::kTagRL));
  const SentDatagram& r = host.datagrams[1];
  EXPECT_FALSE(r.fromPort);
  EXPECT_EQ(rvcp::kFwdReady, r.type());
  EXPECT_EQ(std::string("Caller\0", 7), r.field(rvcp::kTagDN));
  EXPECT_EQ(std::string("east\0", 5), r.field(rvcp::kTagDG));
  EXPECT_EQ(std::string("IP Codec\0", 9), r.field(rvcp::kTagDT));
}

// ---- the exchange by state

TEST_F(Capability, QueryToANewCallIsAnsweredWithReady) {
  struct Case {
    uint32_t start;
    uint32_t next;            // a suspended unit answers but stays suspended
    uint32_t connectionType;  // of the current client
    const char* log;
  } cases[] = {
      {CC_IDLE, CC_PREP_CALL_RSD, CIpClientData::kConnectionDirect, "CIpTelephony_Idle::onQuery\n"},
      {CC_CONTACT_RSD, CC_PREP_CALL_RSD, CIpClientData::kConnectionViaServer,
       "CIpTelephony_ContactRSD::onQuery\n"},
      {CC_SUSPEND, CC_SUSPEND, CIpClientData::kConnectionDirect, "CIpTelephony_Idle::onQuery\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    takeCall(c.start);
    call->peer.callState = CC_IDLE;  // as the take-over leaves it
    host.clearRecords();
    // The lists hold a full name and a shortened one: AAC matches AAC-LD/48000/2 over 3
    // characters, so both directions pass the check.
    receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"AAC"})));
    EXPECT_EQ(0, call->onQuery(host));
    EXPECT_EQ(c.next, call->state);
    // For the suspended unit the state in the record is left unchecked; what matters there is that
    // READY is sent and the call's state stays CC_SUSPEND.
    if (c.next != c.start) {
      EXPECT_EQ(c.next, call->peer.callState);
    }
    EXPECT_EQ(c.connectionType, call->currentClient.connectionType);
    EXPECT_EQ(kOneSecond, call->timeout);
    ASSERT_EQ(1u, host.datagrams.size());
    EXPECT_EQ(rvcp::kReady, host.datagrams[0].type());
    EXPECT_EQ(kPeerSsrc, host.datagrams[0].ssrc());
    EXPECT_TRUE(host.logged(c.log));
    EXPECT_TRUE(host.logged("CIpTelephonyState::onInQuery:send Ready (10.99.0.2 9150)\n"));
  }
  takeCall(CC_CONTACT_RSD);
  call->peer.callState = CC_IDLE;
  receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"AAC"})));
  ASSERT_EQ(0, call->onQuery(host));
  // The repeated QUERY of the caller: READY again.
  host.clearRecords();
  // The receive buffer and the current client still hold the first QUERY, so calling the handler
  // again is the repeat. The state does not move, but the repeat is counted in the peer record.
  EXPECT_EQ(0, call->onQuery(host));
  EXPECT_EQ(CC_PREP_CALL_RSD, call->state);
  EXPECT_EQ(1u, call->peer.repeatCount);
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(rvcp::kReady, host.datagrams[0].type());
  EXPECT_TRUE(host.logged("CIpTelephony_PrepCallRSD::onQuery: Send Ready again  \n"));
}

TEST_F(Capability, NoCommonCodecRejectsWithTheCausesAndGoesIdle) {
  struct Case {
    const char* what;
    std::vector<std::string> own;
    std::string sl, rl;
    // One REJECT per failed direction, encoder first. The cause of a failed decoder depends on the
    // encoder: 2 if the decoder fails alone, 1 if both fail.
    std::vector<std::pair<std::string, uint32_t>> rejects;  // CT, CC
  } cases[] = {
      {"an empty own list: both, cause 1",
       {},
       names({"G.722"}),
       names({"G.722"}),
       {{"Encoder not ok", 1}, {"Decoder not ok", 1}}},
      {"the decoder alone: cause 2",
       {"G.722/16000/1"},
       names({"G.722"}),
       names({"MP2"}),
       {{"Decoder not ok", 2}}},
      {"the encoder alone: cause 1",
       {"G.722/16000/1"},
       names({"MP2"}),
       names({"G.722"}),
       {{"Encoder not ok", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.codecNames = c.own;
    takeCall(CC_CONTACT_RSD);
    call->peer.callState = CC_IDLE;
    host.clearRecords();
    receive(queryDatagram(kPeerSsrc, c.sl, c.rl));
    EXPECT_EQ(-1, call->onQuery(host));
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(CC_IDLE, call->peer.callState);
    // The record is released and the timeout set to -1, so nothing of the refused call is left
    // waiting.
    EXPECT_EQ(0, call->peer.valid);
    EXPECT_EQ(-1, call->timeout);
    EXPECT_EQ(0, call->capability.encoderOk);
    EXPECT_EQ(0, call->capability.decoderOk);
    // A fatal check, because the loop below indexes the datagrams by the expected count.
    ASSERT_EQ(c.rejects.size(), host.datagrams.size());
    for (size_t i = 0; i < c.rejects.size(); ++i) {
      const SentDatagram& r = host.datagrams[i];
      EXPECT_EQ(rvcp::kReject, r.type());
      EXPECT_EQ(kPeerSsrc, r.ssrc());
      EXPECT_EQ(kPeerIp, r.ip);
      EXPECT_EQ(c.rejects[i].first, r.text(rvcp::kTagCT));
      EXPECT_EQ(c.rejects[i].second, r.u32(rvcp::kTagCC));
    }
  }
}

TEST_F(Capability, QueryInACallIsBusyUnlessFromThePeer) {
  struct Case {
    uint32_t state;
    uint32_t ip;
    uint16_t port;
    // CC_RELAY_RSD rejects with the forwarded type, the other busy states with the direct one.
    // CC_PUSH does not answer at all.
    uint16_t reply;  // 0: nothing
  } cases[] = {
      {CC_ACCEPT, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_ACCEPT_CL, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_BYE, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_RELAY_CSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_SRV_WAIT_RTP_RSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_RELAY_RSD, kOtherIp, kOtherPort, rvcp::kFwdReject},
      {CC_ACCEPT, kPeerIp, kPeerPort, 0},
      {CC_RELAY_RSD, kPeerIp, kPeerPort, 0},
      {CC_PUSH, kOtherIp, kOtherPort, 0},
      // A unit that is calling is busy, also for the unit it calls (both call at once).
      {CC_CONTACT_CSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_PREP_CALL_CSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_EXPECT_USER_CSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_WAIT_RTP_CSD, kOtherIp, kOtherPort, rvcp::kReject},
      {CC_PREP_CALL_CSD, kPeerIp, kPeerPort, rvcp::kReject},
      {CC_EXPECT_USER_CSD, kPeerIp, kPeerPort, rvcp::kReject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SCOPED_TRACE(c.ip);
    takeCall(c.state);
    call->capability.encoderOk = call->capability.decoderOk = 1;
    host.clearRecords();
    // SSRC 0x77 is used in every case, also from the address of the peer. The two CC_ACCEPT rows
    // therefore differ in address and port alone, and that decides between a rejection and
    // silence.
    receive(queryDatagram(0x77, names({"G.722"}), names({"G.722"}), "Studio B"), c.ip, c.port,
            0x77);
    EXPECT_EQ(-1, call->onQuery(host));
    // Turning a second caller away leaves the running call as it was: same state, and the peer
    // record still valid.
    EXPECT_EQ(c.state, call->state);
    EXPECT_EQ(1, call->peer.valid);
    if (c.state == CC_PREP_CALL_CSD || c.state == CC_EXPECT_USER_CSD) {
      EXPECT_EQ(1, call->capability.encoderOk) << "the own call keeps its check";
      EXPECT_EQ(1, call->capability.decoderOk);
    }
    if (c.reply == 0) {
      EXPECT_TRUE(host.datagrams.empty());
      continue;
    }
    ASSERT_EQ(1u, host.datagrams.size());
    EXPECT_EQ(c.reply, host.datagrams[0].type());
    EXPECT_EQ("Busy", host.datagrams[0].text(rvcp::kTagCT));
    // Cause 1 is also sent for a failed encoder, so it is the text in CT that tells a busy unit
    // from a codec mismatch.
    EXPECT_EQ(1u, host.datagrams[0].u32(rvcp::kTagCC));
  }
}

TEST_F(Capability, ReadyMovesTheCallerOnToCall) {
  // Holds the time still, so that secondsSinceStart() in the check below gives the same value as
  // it did inside onReady().
  qntest::ManualClock clock;
  takeCall(CC_PREP_CALL_CSD);
  // READY returns the SSRC of the QUERY it answers, and that was the own one.
  receive(Datagram(rvcp::kReady, kOwnSsrc)
              .bytes(rvcp::kTagSL, names({"G.722"}))
              .bytes(rvcp::kTagRL, names({"AAC-LD"}))
              .build());
  EXPECT_EQ(0, call->onReady(host));
  EXPECT_EQ(CC_EXPECT_USER_CSD, call->state);
  EXPECT_EQ(kOneSecond, call->timeout);
  EXPECT_EQ(static_cast<uint32_t>(secondsSinceStart()), call->lastAlertTime);
  ASSERT_EQ(1u, sentOf(rvcp::kCall).size());
  // A READY again while the user is alerted: CALL again.
  host.clearRecords();
  // The same READY is processed again, now in CC_EXPECT_USER_CSD. It repeats the CALL and raises
  // the count, but the lists already led to this state once.
  EXPECT_EQ(0, call->onReady(host));
  EXPECT_EQ(1u, call->peer.repeatCount);
  EXPECT_EQ(1u, sentOf(rvcp::kCall).size());
  EXPECT_TRUE(host.logged("CIpTelephony_ExpectUserCSD::on Ready, send Call, Studio A \n"));
  // Other states do not take it.
  call->state = CC_ACCEPT;
  host.clearRecords();
  EXPECT_EQ(-1, call->onReady(host));
  EXPECT_TRUE(host.datagrams.empty());
}

TEST_F(Capability, ReadyWithoutACommonDecoderRejectsAndReportsTheMismatch) {
  takeCall(CC_PREP_CALL_CSD);
  receive(Datagram(rvcp::kReady, kOwnSsrc)
              .bytes(rvcp::kTagSL, names({"G.722"}))
              .bytes(rvcp::kTagRL, names({"MP2"}))
              .build());
  EXPECT_EQ(-1, call->onReady(host));
  // Unlike a called unit, which goes idle when the check fails, the caller keeps its state here
  // and reports the mismatch through the connection status.
  EXPECT_EQ(CC_PREP_CALL_CSD, call->state);
  ASSERT_EQ(1u, sentOf(rvcp::kReject).size());
  EXPECT_EQ("Decoder not ok", sentOf(rvcp::kReject)[0].text(rvcp::kTagCT));
  EXPECT_EQ(2u, sentOf(rvcp::kReject)[0].u32(rvcp::kTagCC));
  EXPECT_TRUE(sentOf(rvcp::kCall).empty());
  const auto status = host.notificationsOf(36);
  ASSERT_EQ(1u, status.size());
  // The escape is octal: \17 is connection status 15.
  EXPECT_EQ(std::string("\17\0\0\0", 4), status[0].dataText());
}

TEST_F(Capability, UserQueryByState) {
  // No takeCall() here, so the call is as constructed. The return value tells the cases apart: 0
  // for this new call, 1 for a call waiting in CC_CONTACT_CSD and -1 where the request is not
  // taken.
  EXPECT_EQ(0, call->onUserQuery(host));
  EXPECT_EQ(CC_PREP_CALL_CSD, call->state);
  EXPECT_EQ(CIpClientData::kConnectionDirect, call->currentClient.connectionType);
  EXPECT_EQ(1u, sentOf(rvcp::kQuery).size());

  takeCall(CC_CONTACT_CSD);
  // Set to the other type first, so that the switch to a direct connection is visible. In this
  // case it is the peer record that changes; in the case above it was the current client.
  call->peer.connectionType = CIpClientData::kConnectionViaServer;
  host.clearRecords();
  EXPECT_EQ(1, call->onUserQuery(host));
  EXPECT_EQ(CC_PREP_CALL_CSD, call->state);
  EXPECT_EQ(CC_PREP_CALL_CSD, call->peer.callState);
  EXPECT_EQ(CIpClientData::kConnectionDirect, call->peer.connectionType);
  EXPECT_EQ(kOneSecond, call->timeout);
  EXPECT_EQ(1u, sentOf(rvcp::kQuery).size());

  host.clearRecords();
  // The QUERY is already out and the state is CC_PREP_CALL_CSD, so a second request sends nothing.
  EXPECT_EQ(-1, call->onUserQuery(host));
  EXPECT_TRUE(host.datagrams.empty());
}

TEST_F(Capability, ForwardedQueryByState) {
  takeCall(CC_CONTACT_RSD);
  call->peer.callState = CC_IDLE;
  receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"G.722"})), 0, 0);
  EXPECT_EQ(0, call->onFwdQuery(host));
  EXPECT_EQ(CC_SRV_PREP_CALL_RSD, call->state);
  EXPECT_EQ(CIpClientData::kConnectionViaServer, call->currentClient.connectionType);
  ASSERT_EQ(1u, sentOf(rvcp::kFwdReady).size());
  EXPECT_TRUE(host.logged("CIpTelephonyState::onFwdQuery:send FwdReady (Studio A@east)\n"));

  host.clearRecords();
  // The buffer still holds the forwarded QUERY. In CC_SRV_PREP_CALL_RSD it counts as a repeat and
  // is answered with FWD_READY again.
  EXPECT_EQ(0, call->onFwdQuery(host));
  EXPECT_EQ(1u, sentOf(rvcp::kFwdReady).size());
  EXPECT_EQ(1u, call->peer.repeatCount);

  // takeCall() changes the state and the peer but not the received QUERY, so one receive() serves
  // the whole loop. All four states reject through the server, also those that turn down a direct
  // QUERY with a plain REJECT.
  for (uint32_t busy : {CC_ACCEPT, CC_RELAY_CSD, CC_RELAY_RSD, CC_SRV_WAIT_RTP_RSD}) {
    SCOPED_TRACE(busy);
    takeCall(busy);
    host.clearRecords();
    EXPECT_EQ(-1, call->onFwdQuery(host));
    ASSERT_EQ(1u, sentOf(rvcp::kFwdReject).size());
    EXPECT_EQ("Busy", sentOf(rvcp::kFwdReject)[0].text(rvcp::kTagCT));
  }

  // With no own codecs both directions fail, which gives two rejections, encoder first, and takes
  // the call back to idle.
  host.codecNames.clear();
  takeCall(CC_CONTACT_RSD);
  call->peer.callState = CC_IDLE;
  host.clearRecords();
  EXPECT_EQ(-1, call->onFwdQuery(host));
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_EQ(CC_IDLE, call->peer.callState);
  EXPECT_EQ(0, call->peer.valid);
  ASSERT_EQ(2u, sentOf(rvcp::kFwdReject).size());
  EXPECT_EQ("Encoder not ok", sentOf(rvcp::kFwdReject)[0].text(rvcp::kTagCT));
  EXPECT_EQ("Decoder not ok", sentOf(rvcp::kFwdReject)[1].text(rvcp::kTagCT));
}

// A called unit whose capability check fails goes idle with its record's call state as
// well: a record left in ContactRSD or FwdRequestRSD would keep the state it no longer is.
TEST_F(Capability, FailedCheckOfACalledUnitClearsTheRecordsCallState) {
  struct Case {
    const char* what;
    uint32_t state;
    bool forwarded;
  } cases[] = {
      {"QUERY in ContactRSD", CC_CONTACT_RSD, false},
      {"SRV_QUERY in ContactRSD", CC_CONTACT_RSD, true},
      {"SRV_QUERY in FwdRequestRSD", CC_FWD_REQUEST_RSD, true},
  };
  host.codecNames.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record keeps the state that takeCall() gave it and is not put back to CC_IDLE, otherwise
    // the check on peer.callState below would hold without any clearing.
    takeCall(c.state);
    host.clearRecords();
    if (c.forwarded)
      receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"G.722"})), 0, 0);
    else
      receive(queryDatagram(kPeerSsrc, names({"G.722"}), names({"G.722"})));
    EXPECT_EQ(-1, c.forwarded ? call->onFwdQuery(host) : call->onQuery(host));
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(static_cast<uint32_t>(CC_IDLE), call->peer.callState);
    EXPECT_EQ(0, call->peer.valid);
    // The own list is empty, so the encoder and the decoder are each rejected with a datagram of
    // their own.
    EXPECT_EQ(2u, host.datagrams.size());
  }
}

TEST_F(Capability, UserQueryThroughTheServerAndItsReady) {
  takeCall(CC_FWD_REQUEST_CSD);
  // Returns 1 like onUserQuery() for a call already taken, but sends the QUERY through the server
  // and marks the peer as reached that way.
  EXPECT_EQ(1, call->onFwdUserQuery(host));
  EXPECT_EQ(CC_SRV_PREP_CALL_CSD, call->state);
  EXPECT_EQ(CIpClientData::kConnectionViaServer, call->peer.connectionType);
  EXPECT_EQ(1u, sentOf(rvcp::kFwdQuery).size());

  receive(Datagram(rvcp::kSrvReady, kOwnSsrc)
              .bytes(rvcp::kTagSL, names({"G.722"}))
              .bytes(rvcp::kTagRL, names({"G.722"}))
              .build(),
          0, 0);
  // A READY from the server takes the call to the server's variant of the alerting state. The log
  // shows that a forwarded CALL follows, where the direct path sends CALL to the peer.
  EXPECT_EQ(0, call->onFwdReady(host));
  EXPECT_EQ(CC_SRV_EXPECT_USER_CSD, call->state);
  EXPECT_EQ(kOneSecond, call->timeout);
  EXPECT_TRUE(host.logged("CIpTelephony_SrvPrepCallCSD::send FwdCall (Studio A)\n"));

  call->state = CC_PUSH;
  EXPECT_EQ(-1, call->onFwdUserQuery(host));
}

// ---- CONTACT_ACCEPT

TEST_F(Capability, ContactAcceptInContactCsdSendsTheQuery) {
  takeCall(CC_CONTACT_CSD);
  receive(Datagram(rvcp::kContactAccept, kPeerSsrc).u32(rvcp::kTagRQ, 5).build());
  // The accepted contact is the signal to start the exchange: the call moves on as it does for a
  // user query in this state, with one QUERY to the peer.
  EXPECT_EQ(0, call->onContactAccept(host));
  EXPECT_EQ(CC_PREP_CALL_CSD, call->state);
  ASSERT_EQ(1u, sentOf(rvcp::kQuery).size());
  EXPECT_EQ(kPeerIp, sentOf(rvcp::kQuery)[0].ip);
}

TEST_F(Capability, ContactAcceptWhileWaitingForMediaStartsTheConnection) {
  takeCall(CC_WAIT_RTP_CSD);
  receive(Datagram(rvcp::kContactAccept, kPeerSsrc).u32(rvcp::kTagRQ, 5).build());
  // The -1 is no failure here: the connection is started all the same, with notification 5
  // carrying the address and port of the peer.
  EXPECT_EQ(-1, call->onContactAccept(host));
  // takeCall() had entered the peer's SSRC; the reaction replaces it with the own one.
  EXPECT_EQ(kOwnSsrc, call->peer.ssrc);
  const auto start = host.notificationsOf(5);
  ASSERT_EQ(1u, start.size());
  EXPECT_EQ(kPeerIp, start[0].ip);
  EXPECT_EQ(kPeerPort, start[0].port);

  takeCall(CC_SRV_WAIT_RTP_CSD);
  // Differs from the public port, so the two CONTACT_REQUEST datagrams can be told apart. The
  // public port is tried first, then the local one.
  call->peer.localPort = 7000;
  host.clearRecords();
  EXPECT_EQ(0, call->onContactAccept(host));
  const auto requests = sentOf(rvcp::kContactRequest);
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(kPeerPort, requests[0].port);
  EXPECT_EQ(7000, requests[1].port);
  EXPECT_EQ(1u, host.notificationsOf(5).size());
}

TEST_F(Capability, ContactAcceptOfAPunchedCallWaitsForMedia) {
  takeCall(CC_PUNCH_CSD);
  receive(Datagram(rvcp::kContactAccept, kPeerSsrc).u32(rvcp::kTagRQ, 5).build());
  EXPECT_EQ(-1, call->onContactAccept(host));
  // The call does not end with the -1 above. It moves to the state that waits for media and keeps
  // its valid peer record.
  EXPECT_EQ(CC_SRV_WAIT_RTP_CSD, call->state);
  EXPECT_EQ(1, call->peer.valid);
  EXPECT_EQ(kOwnSsrc, call->peer.ssrc);
  EXPECT_TRUE(host.logged("CIpTelephony_PunchCSD::SUCCESS"));
  EXPECT_EQ(2u, sentOf(rvcp::kContactRequest).size());
  EXPECT_EQ(1u, host.notificationsOf(5).size());
}

TEST_F(Capability, ContactAcceptInACallIsBusyUnlessLate) {
  takeCall(CC_ACCEPT);  // a late arrival of this connected call
  receive(Datagram(rvcp::kContactAccept, kPeerSsrc).u32(rvcp::kTagRQ, 5).build());
  EXPECT_EQ(-1, call->onContactAccept(host));
  EXPECT_TRUE(host.datagrams.empty());
  // The call itself stays in CC_ACCEPT and just the record's state changes. A CONTACT_ACCEPT is
  // thus taken as late when the record says the call is connected too; otherwise the sender gets a
  // busy answer through the server.
  call->peer.callState = CC_EXPECT_USER_CSD;
  EXPECT_EQ(-1, call->onContactAccept(host));
  ASSERT_EQ(1u, sentOf(rvcp::kFwdReject).size());
  EXPECT_EQ("Busy", sentOf(rvcp::kFwdReject)[0].text(rvcp::kTagCT));

  takeCall(CC_PUSH);
  host.clearRecords();
  EXPECT_EQ(-1, call->onContactAccept(host));
  EXPECT_TRUE(host.datagrams.empty());
}

// ---- measurements

TEST(CapabilityClock, WallClockToTheMicrosecond) {
  // Creating the clock is enough to put it behind wallClock(); it is not handed over anywhere.
  MicroClock clock;
  // The last microsecond of a second, where a rounding or carry error in the split would show up
  // in both parts.
  clock.set(1766300000u, 999999u);
  uint32_t seconds = 0, micros = 0;
  wallClock(seconds, micros);
  EXPECT_EQ(1766300000u, seconds);
  EXPECT_EQ(999999u, micros);
}

TEST(CapabilityClock, RoundTripIn32BitArithmetic) {
  struct Case {
    // Both times are turned into microseconds modulo 2^32 and subtracted. 4295 s becomes 32704 and
    // 4294 s 967295 us becomes 2^32 - 1, so the difference is 32705. The result is right as long
    // as the real round trip is below 2^32 us, about 71 minutes.
    uint32_t nowS, nowU, sentS, sentU, micros;
  } cases[] = {
      {100, 500, 100, 200, 300},
      {101, 100, 100, 999900, 200},
      // 4294 s 967295 us is 2^32 - 1 us: the next microsecond wraps to 0.
      {4295, 0, 4294, 967295, 32705},
      {1766300001, 0, 1766300000, 999000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micros);
    EXPECT_EQ(c.micros, CIpTelephonyState::roundTripMicros(c.nowS, c.nowU, c.sentS, c.sentU));
  }
}

TEST_F(Capability, RoundTripIsReflectedAndEvaluatedWhenConnected) {
  MicroClock clock;
  takeCall(CC_ACCEPT);
  receive(Datagram(rvcp::kRoundTrip, kPeerSsrc)
              .u32(rvcp::kTagS1, 4294)
              .u32(rvcp::kTagM1, 967295)
              .build());
  EXPECT_EQ(0, call->onRoundTrip(host));
  ASSERT_EQ(1u, host.datagrams.size());
  const SentDatagram& r = host.datagrams[0];
  EXPECT_EQ(rvcp::kRoundTripReflect, r.type());
  EXPECT_EQ(kOwnSsrc, r.ssrc());
  EXPECT_EQ(kPeerIp, r.ip);
  EXPECT_EQ(kOwnPort, r.localPort);
  // The time of the sender goes back unchanged, so that it can be matched there without the two
  // clocks having to agree.
  EXPECT_EQ(4294u, r.u32(rvcp::kTagS1));
  EXPECT_EQ(967295u, r.u32(rvcp::kTagM1));
  EXPECT_TRUE(host.logged("* CIpTelephony_AcceptState::Reflecting Roundtrip = 4294967295 us\n"));

  // The reflection comes back 32706 us later, past the wrap.
  clock.set(4295, 1);
  // Set by hand, as this test sends no round trip of its own. The reflection is measured from
  // these fields: 4295000001 - 4294967295 = 32706 us. The buffer still holds the message received
  // above, with the same S1 and M1.
  call->measure.roundTripSentSec = 4294;
  call->measure.roundTripSentUsec = 967295;
  host.clearRecords();
  EXPECT_EQ(0, call->onRoundTripReflect(host));
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_TRUE(
      host.logged("++ CIpTelephony_AcceptState::Rcv Roundtrip time-send=4294967295, "
                  "time-recv=4294967295\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("++ CIpTelephony_AcceptState::Rcv Roundtrip = 32706 us\n"));

  // Missing fields, and states that are not connected.
  receive(Datagram(rvcp::kRoundTrip, kPeerSsrc).u32(rvcp::kTagS1, 1).build());
  host.clearRecords();
  // M1 is missing. A request then fails and is not reflected, whereas a reflection is taken with 0
  // but neither evaluated nor logged.
  EXPECT_EQ(-1, call->onRoundTrip(host));
  EXPECT_EQ(0, call->onRoundTripReflect(host));
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_FALSE(host.logged("Roundtrip"));
  call->state = CC_EXPECT_USER_RSD;
  EXPECT_EQ(-1, call->onRoundTrip(host));
  EXPECT_EQ(-1, call->onRoundTripReflect(host));
}

class ChannelEstimate : public Capability {
 protected:
  ChannelEstimate() {
    takeCall(CC_ACCEPT);
    // Needed before the first pair: it sets measureCount to 1 and empties the histogram, and the
    // numbers expected below build on that.
    call->resetMeasurement();
  }
  // One MEASURE_CHANNEL packet of a pair (1 or 2), sent at s/u, processed at the clock's
  // time; padding makes the datagram longer.
  int packet(int which, int32_t s, int32_t u, const std::string& padding = "") {
    // The clock has to be set before the call, because the time of processing counts as the time
    // of reception. The marker and the tags for the time depend on the place in the pair, and the
    // handler takes a packet just if they fit the step it is in.
    Datagram d(rvcp::kMeasureChannel, kPeerSsrc);
    if (which == 1)
      d.bytes(rvcp::kTagP1, "")
          .u32(rvcp::kTagS1, static_cast<uint32_t>(s))
          .u32(rvcp::kTagM1, static_cast<uint32_t>(u));
    else
      d.bytes(rvcp::kTagP2, "")
          .u32(rvcp::kTagS2, static_cast<uint32_t>(s))
          .u32(rvcp::kTagM2, static_cast<uint32_t>(u));
    if (!padding.empty()) d.bytes(rvcp::kTagAD, padding);
    // Replaces the previous datagram, so after a pair receiveLength is the size of the second
    // packet. The rate is calculated from that size.
    receive(d.build());
    return call->onMeasureChannel(host);
  }
  // A member is constructed before the body of the constructor runs, so the clock is already in
  // place when the call is taken and the measurement reset.
  MicroClock clock;
};

TEST_F(ChannelEstimate, SameSpacingGivesTheTopBand) {
  clock.set(5000, 100);
  EXPECT_EQ(0, packet(1, 10, 0));
  // Step 1 means that the first packet is stored and the second is awaited. The second brings the
  // step back to 0, also when another pair follows.
  EXPECT_EQ(1, call->measure.measureStep);
  clock.set(5000, 2100);
  EXPECT_EQ(0, packet(2, 10, 2000));
  EXPECT_EQ(0, call->measure.measureStep);
  // Sent 2000 us apart and received 2000 us apart, so the path added no spread. There is nothing
  // to divide by, and the rate is set to the fixed value 1000000, which falls into band 10.
  EXPECT_EQ(0u, call->measure.dispersion);
  EXPECT_FLOAT_EQ(1000000.0f, call->measure.rate);
  EXPECT_EQ(1u, call->measure.rateHistogram[10]);
  // The count starts at 1 and is raised before the averages are formed, so after one pair n is 2
  // and the single estimate weighs 1/2.
  EXPECT_EQ(2u, call->measure.measureCount);
  EXPECT_FLOAT_EQ(1000000.0f, call->measure.previousRate);
  // n = 2: mean = 1/2 * 10.5, then times the new count 2.
  EXPECT_FLOAT_EQ(10.5f, call->measure.rateMean);
  // last = rate/10 * 1/2 + previous (0, band 0, empty) / 10 * 0.
  EXPECT_FLOAT_EQ(50000.0f, call->measure.rateLast);
}

TEST_F(ChannelEstimate, SpreadGivesTheRateOfThePacketSize) {
  // Sent together, received 1000 us apart: the packet's bits (with 28 header bytes) per
  // microsecond.
  clock.set(7000, 999500);
  // Both spacings cross a full second. Sent at 20.999999 and 21.000000 gives 1 us, received at
  // 7000.999500 and 7001.000500 gives 1000 us, and the dispersion is the difference of 999.
  EXPECT_EQ(0, packet(1, 20, 999999, std::string(100, 'p')));
  clock.set(7001, 500);
  EXPECT_EQ(0, packet(2, 21, 0, std::string(100, 'p')));
  EXPECT_EQ(999u, call->measure.dispersion);
  const float expected = static_cast<float>((call->received.receiveLength + 28) * 8) / 999.0f;
  EXPECT_FLOAT_EQ(expected, call->measure.rate);
  // A band is 10 units wide and the fraction is dropped first. A datagram of 150 bytes, for
  // example, gives (150 + 28) * 8 / 999 = 1.43 and falls into band 0.
  const uint32_t band = static_cast<uint32_t>(expected) / 10;
  EXPECT_EQ(1u, call->measure.rateHistogram[band]);
  EXPECT_TRUE(host.logged("CIpTelephony_AcceptState::send-time-diff=1\n")) << host.logText();
  EXPECT_TRUE(host.logged("CIpTelephony_AcceptState::recv-time-diff=1000\n"));
  EXPECT_TRUE(
      host.logged("                                                   diff=999 us, "
                  "previous=0\n"));
  EXPECT_TRUE(host.logged("CIpTelephony_AcceptState::onDecInfo: median cnt=1\n"));

  // A second pair: both estimates in the histogram, the smoothed value from both.
  const float first = call->measure.rate;
  clock.set(7002, 0);
  packet(1, 30, 0);
  clock.set(7002, 2000);
  packet(2, 30, 1000);
  // Received 2000 us and sent 1000 us apart. The packets have no padding this time, so the second
  // rate comes from a smaller size.
  EXPECT_EQ(1000u, call->measure.dispersion);
  EXPECT_EQ(3u, call->measure.measureCount);
  // The evaluation ends by storing its own dispersion as the previous one; the log line above was
  // written before that and still shows 999.
  EXPECT_EQ(1000u, call->measure.previousDispersion);
  EXPECT_TRUE(
      host.logged("                                                   diff=1000 us, "
                  "previous=999\n"));
  const float second = static_cast<float>((call->received.receiveLength + 28) * 8) / 1000.0f;
  EXPECT_FLOAT_EQ(second, call->measure.rate);
  const uint32_t secondBand = static_cast<uint32_t>(second) / 10;
  const float n = 3.0f;
  // Each band counts with its share of n, times its middle, j + 0.5. The member holds the sum
  // multiplied by n again, hence the factor 3 in the comparison.
  float mean = 0;
  for (int j = 0; j < CIpTelephonyState::kHistogramBands; ++j)
    mean += static_cast<float>(call->measure.rateHistogram[j]) / n * (static_cast<float>(j) + 0.5f);
  EXPECT_FLOAT_EQ(mean * 3.0f, call->measure.rateMean);
  // Each of the two rates is weighted with the share of its band. If both fall into the same band,
  // its count is 2 and each term weighs 2/3.
  EXPECT_FLOAT_EQ(second / 10 * static_cast<float>(call->measure.rateHistogram[secondBand]) / n +
                      first / 10 * static_cast<float>(call->measure.rateHistogram[band]) / n,
                  call->measure.rateLast);
}

TEST_F(ChannelEstimate, ClosestPairCountsItsReceiveSpacing) {
  clock.set(100, 0);
  packet(1, 50, 0);
  clock.set(100, 300);
  packet(2, 50, 900);
  // Sent 900 us but received 300 us apart, so the difference would be -600. In that case the
  // receive spacing itself is taken as the dispersion.
  EXPECT_EQ(300u, call->measure.dispersion);
}

TEST_F(ChannelEstimate, MissingFieldsSkipTheStep) {
  clock.set(100, 0);
  // A first packet without its marker: still waiting for the first.
  receive(
      Datagram(rvcp::kMeasureChannel, kPeerSsrc).u32(rvcp::kTagS1, 1).u32(rvcp::kTagM1, 2).build());
  // The message is accepted with 0 because the call is connected, even though an incomplete packet
  // does not move the measurement on.
  EXPECT_EQ(0, call->onMeasureChannel(host));
  EXPECT_EQ(0, call->measure.measureStep);
  packet(1, 1, 0);
  ASSERT_EQ(1, call->measure.measureStep);
  // A second without M2: the next packet is taken as the second.
  receive(Datagram(rvcp::kMeasureChannel, kPeerSsrc)
              .bytes(rvcp::kTagP2, "")
              .u32(rvcp::kTagS2, 1)
              .build());
  EXPECT_EQ(0, call->onMeasureChannel(host));
  EXPECT_EQ(1, call->measure.measureStep);
  // No estimate was made from the incomplete second packet, and the stored first one stays usable:
  // the complete second packet below closes the pair and raises the count to 2.
  EXPECT_EQ(1u, call->measure.measureCount);
  clock.set(100, 10);
  packet(2, 1, 10);
  EXPECT_EQ(0, call->measure.measureStep);
  EXPECT_EQ(2u, call->measure.measureCount);
  // Not connected: not taken.
  call->state = CC_WAIT_RTP_RSD;
  EXPECT_EQ(-1, packet(1, 1, 0));
  // CC_ACCEPT_CL counts as connected for the measurement, just like CC_ACCEPT.
  call->state = CC_ACCEPT_CL;
  EXPECT_EQ(0, packet(1, 1, 0));
}

TEST_F(ChannelEstimate, ResetOnConnecting) {
  clock.set(1, 0);
  packet(1, 1, 0);
  // Completes a pair with no spread at all, so rate, averages and histogram hold values for the
  // reset to clear.
  packet(2, 1, 0);
  call->peer.repeatCount = 4;
  call->resetMeasurement();
  EXPECT_EQ(0.0f, call->measure.rate);
  EXPECT_EQ(0.0f, call->measure.previousRate);
  EXPECT_EQ(0.0f, call->measure.rateMean);
  // Back to 1 and not 0, the value from which the weights of the next estimates are counted.
  EXPECT_EQ(1u, call->measure.measureCount);
  for (uint32_t count : call->measure.rateHistogram) EXPECT_EQ(0u, count);
  // The repeat count belongs to the peer record and not to the measurement, but the reset clears
  // it as well.
  EXPECT_EQ(0u, call->peer.repeatCount);
}

}  // namespace
