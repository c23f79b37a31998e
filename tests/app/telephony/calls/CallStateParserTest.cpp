// The call state's parser on a recording host: refused headers and missing fields of
// every kind with their log texts, the SSRC check, the receive-port rule (a taken
// datagram moves the call's own port, a refused one does not), busy answers to a
// second caller, the call-log replies and the forwarded call's internal port.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/DirectoryData.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using qntest::Datagram;
using qntest::hostIp;
using qntest::SentDatagram;

// The first caller's address; kSecond is the one that tries to get in while the call is busy. They
// differ in address and SSRC, so a refused caller's values would show up in the peer's record.
const uint32_t kPeer = hostIp("10.0.0.2");
const uint32_t kSecond = hostIp("10.0.0.3");
constexpr uint16_t kPeerPort = 9150;
constexpr uint16_t kOwnPort = 9150;
// Has to differ from kOwnPort, or the tests could not see whether a datagram moved the call's
// port.
constexpr uint16_t kReceivePort = 9200;
constexpr uint32_t kPeerSsrc = 0x11223344;
constexpr uint32_t kSecondSsrc = 0x55667788;
constexpr uint32_t kOwnSsrc = 0x0A0B0C0D;
// The directory's SSRC. Its first byte, 0xD1, is also used in the last test to tell the server's
// datagrams from a client's, so the two have to be changed together.
constexpr uint32_t kD = 0xD1D2D3D4;

// Joins names into one run with a NUL after each, the last included, so {"AAC-LD"} gives 7 bytes.
// Built as a std::string because the NULs have to survive.
std::string names(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* n : list) out += std::string(n) + '\0';
  return out;
}

// How build() writes a field. The signed and unsigned four-byte kinds produce the same bytes; they
// are kept apart only to describe the field.
enum class Kind { kU32, kU16, kI32, kText, kBytes };
// One field of a datagram: the numeric kinds use number, the other two use text, and the unused
// one stays 0 or empty.
struct Field {
  uint16_t tag;
  Kind kind;
  uint32_t number;
  std::string text;
};

// Every field of a type in its reading order, with plausible values.
std::vector<Field> fieldsOf(uint16_t type) {
  // Fields shared by several types are defined once; the request id 0x77 and the name "Studio B"
  // are what the tests below look for.
  const Field rq{rvcp::kTagRQ, Kind::kU32, 0x77, ""};
  const Field gn{rvcp::kTagGN, Kind::kText, 0, "east"};
  const Field dg{rvcp::kTagDG, Kind::kText, 0, "east"};
  const Field dn{rvcp::kTagDN, Kind::kText, 0, "Studio B"};
  const Field sf{rvcp::kTagSF, Kind::kText, 0, "AAC-LD/48000/2"};
  const std::vector<Field> query = {{rvcp::kTagDT, Kind::kBytes, 0, "IP Codec"},
                                    {rvcp::kTagDV, Kind::kText, 0, "4.5.6"},
                                    {rvcp::kTagSL, Kind::kBytes, 0, names({"AAC-LD"})},
                                    {rvcp::kTagRL, Kind::kBytes, 0, names({"AAC-LD"})},
                                    dg,
                                    dn};
  // The common part of the forwarded CALL, ALERTING and ACCEPT. It has no format string, so the
  // parser's warning about one is expected for those built from it.
  const std::vector<Field> forwarded = {{rvcp::kTagNT, Kind::kU32, 2, ""},
                                        {rvcp::kTagSC, Kind::kU32, 10, ""},
                                        {rvcp::kTagRP, Kind::kU16, 4000, ""},
                                        {rvcp::kTagNP, Kind::kU16, 3990, ""},
                                        {rvcp::kTagXP, Kind::kU16, 4010, ""},
                                        {rvcp::kTagUC, Kind::kI32, 3, ""},
                                        {rvcp::kTagPU, Kind::kU16, 1, ""},
                                        {rvcp::kTagNU, Kind::kU16, 1, ""},
                                        {rvcp::kTagXU, Kind::kU16, 1, ""},
                                        {rvcp::kTagDC, Kind::kI32, 1, ""},
                                        {rvcp::kTagPD, Kind::kU16, 1, ""},
                                        {rvcp::kTagND, Kind::kU16, 1, ""},
                                        {rvcp::kTagXD, Kind::kU16, 1, ""},
                                        dg,
                                        dn,
                                        {rvcp::kTagI2, Kind::kU32, hostIp("192.168.1.5"), ""},
                                        {rvcp::kTagP2, Kind::kU16, 5555, ""}};
  std::vector<Field> out;
  switch (type) {
    case rvcp::kContactRequest: return {rq, gn, dn};
    case rvcp::kContactAccept:
    case rvcp::kAlerting: return {rq};
    case rvcp::kQuery:
    case rvcp::kSrvQuery:
    case rvcp::kSrvReady: return query;
    case rvcp::kReady:
      return {{rvcp::kTagSL, Kind::kBytes, 0, names({"AAC-LD"})},
              dn,
              dg,
              {rvcp::kTagDV, Kind::kText, 0, "4.5.6"}};
    case rvcp::kCall:
    case rvcp::kAccept: return {rq, sf};
    case rvcp::kReject:
      return {rq, {rvcp::kTagCC, Kind::kU32, 1, ""}, {rvcp::kTagCT, Kind::kText, 0, "Busy"}};
    case rvcp::kSrvContactRequest:
      return {rq,
              {rvcp::kTagIP, Kind::kU32, kSecond, ""},
              {rvcp::kTagPT, Kind::kU16, 9150, ""},
              {rvcp::kTagNT, Kind::kU32, 2, ""},
              gn,
              dn};
    case rvcp::kSrvCall:
      // The forwarded CALL has the caller's address and port between the request id and the common
      // part; ALERTING and ACCEPT do not.
      out = {rq, {rvcp::kTagIP, Kind::kU32, kSecond, ""}, {rvcp::kTagPT, Kind::kU16, 9150, ""}};
      out.insert(out.end(), forwarded.begin(), forwarded.end());
      return out;
    case rvcp::kSrvAlerting:
    case rvcp::kSrvAccept:
      out = {rq};
      out.insert(out.end(), forwarded.begin(), forwarded.end());
      return out;
    case rvcp::kSrvReject:
      return {
          rq, {rvcp::kTagCC, Kind::kU32, 0, ""}, {rvcp::kTagCT, Kind::kText, 0, "Busy"}, dg, dn};
    case rvcp::kSrvRelayRequest:
      return {rq,
              {rvcp::kTagIP, Kind::kU32, kSecond, ""},
              {rvcp::kTagPT, Kind::kU16, 9150, ""},
              {rvcp::kTagRI, Kind::kU32, hostIp("10.7.7.7"), ""},
              {rvcp::kTagRP, Kind::kU16, 40000, ""},
              {rvcp::kTagSS, Kind::kU32, 0x99, ""}};
    case rvcp::kSrvRelayRequestErr:
      return {rq, {rvcp::kTagRC, Kind::kU16, 3, ""}, {rvcp::kTagMS, Kind::kText, 0, "no relay"}};
    case rvcp::kBeginCallLogOk:
    case rvcp::kWriteCallLogOk: return {{rvcp::kTagLF, Kind::kU16, 500, ""}};
    // A type without an entry gets no fields, so build() makes a datagram of the header alone.
    default: return {};
  }
}

// The datagram of a type with every field except omit (0: none); short makes omit a
// field of two bytes instead.
std::vector<uint8_t> build(uint16_t type, uint32_t ssrc, uint16_t omit = 0,
                           bool shortField = false) {
  Datagram d(type, ssrc);
  for (const Field& f : fieldsOf(type)) {
    // Compares by tag, so omitting a tag that the type does not have leaves the datagram complete.
    if (f.tag == omit) {
      // The field is present but holds two bytes. This is meant for fields of four bytes, where it
      // tests the length check; a field of two bytes would still have its proper size.
      if (shortField) d.bytes(f.tag, "ab");
      continue;
    }
    switch (f.kind) {
      case Kind::kU32: d.u32(f.tag, f.number); break;
      case Kind::kI32: d.u32(f.tag, f.number); break;
      case Kind::kU16: d.u16(f.tag, static_cast<uint16_t>(f.number)); break;
      case Kind::kText: d.text(f.tag, f.text); break;
      case Kind::kBytes: d.bytes(f.tag, f.text); break;
    }
  }
  return d.build();
}

// Feeds built datagrams to one call on a recording host. newCall() replaces the call and clears
// the records, holdCall() puts it into a connection, and feed() hands over a datagram the way the
// handler does. The tests then compare the call's port, state and records with what the host
// logged and sent.
class Parser : public testing::Test {
 protected:
  Parser() {
    host.init();
    host.directoryData().directorySsrc = kD;
    // The first entry is the codec that the test datagrams offer in their lists and format
    // strings, so the capability check finds a match.
    host.codecNames = {"AAC-LD/48000/2", "G.722/16000/1"};
    copyField(host.version, sizeof host.version, "4.5.6");
    own = CIpClientData::defaultOwnIdentity();
    own.ssrc = kOwnSsrc;
    own.publicIp = hostIp("10.0.0.1");
    copyField(own.name, sizeof own.name, "Studio Own");
    // Comes last, since the call copies the identity filled in above and is built on the host's
    // server record.
    newCall();
  }

  void newCall() {
    // Only the call is new; the host's directory data and codec names stay, so table tests can use
    // this for each row.
    call = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(),
                                               std::vector<CIpClientData>{own});
    call->ownPort = kOwnPort;
    host.clearRecords();
  }
  // A connected call with "Studio A" of group "east" at kPeer.
  void holdCall(uint32_t state = CC_ACCEPT) {
    call->peer.valid = 1;
    call->peer.publicIp = kPeer;
    call->peer.publicPort = kPeerPort;
    call->peer.ssrc = kPeerSsrc;
    call->peer.callState = state;
    copyField(call->peer.name, sizeof call->peer.name, "Studio A");
    copyField(call->peer.group, sizeof call->peer.group, "east");
    call->state = state;
    // Copied at the end, when the peer is complete, so both records hold the same SSRC and state.
    call->currentClient = call->peer;
  }
  // The datagram as the handler hands it over.
  int feed(const std::vector<uint8_t>& d, uint32_t ip = kPeer, uint16_t port = kPeerPort,
           uint16_t receivePort = kReceivePort) {
    // The buffer and its length are filled before the call, as they would be in a running unit;
    // the parser itself is given the original bytes.
    std::memcpy(call->received.receiveBuffer, d.data(), d.size());
    call->received.receiveLength = static_cast<uint32_t>(d.size());
    return call->ProcessMessage(host, d.data(), static_cast<int>(d.size()), ip, port, receivePort);
  }

  qntest::ManualClock clock;
  qntest::RecordingHost host;
  CIpClientData own;
  std::unique_ptr<CIpTelephonyState> call;
};

// Two ways to fail before any field is read: bytes that are no header at all, and a BYE that is
// right except for one reserved byte. Both must leave the port and the state alone and send no
// answer.
TEST_F(Parser, ARefusedHeaderChangesNothing) {
  std::vector<uint8_t> junk(40, 'x');
  EXPECT_EQ(-1, feed(junk));
  EXPECT_TRUE(host.logged("Fatal error: Parsing failed\n"));
  std::vector<uint8_t> flagged = build(rvcp::kBye, kPeerSsrc);
  flagged[13] = 1;  // the reserved byte
  EXPECT_EQ(-1, feed(flagged));
  // The count includes the line from the first datagram, so 2 means that the second was refused
  // for the same reason.
  EXPECT_EQ(2, host.countLogged("Fatal error: Parsing failed\n"));
  EXPECT_EQ(kOwnPort, call->ownPort);
  EXPECT_EQ(CC_IDLE, call->state);
  EXPECT_TRUE(host.datagrams.empty());
}

// One row: the type, the field left out and the log text it must produce. With shortField set the
// field is sent with two bytes instead of being left out.
struct MissingCase {
  uint16_t type;
  uint16_t omit;
  const char* error;
  bool shortField = false;
};

// Takes a complete datagram, breaks one field per row and expects the same outcome: -1, the row's
// own text in the log, and a call and host left untouched. Several fields share a text, so the
// text alone does not always name the field.
TEST_F(Parser, AMissingFieldIsLoggedWithItsTextAndRefused) {
  using namespace rvcp;
  const std::vector<MissingCase> cases = {
      {kContactRequest, kTagRQ, "Server message corrupted: no request id"},
      {kContactRequest, kTagGN, "Client message corrupted, no grp-name"},
      {kContactRequest, kTagDN, "Client message corrupted, no name"},
      {kContactAccept, kTagRQ, "Server message corrupted: no request id"},
      {kQuery, kTagDT, "Client message corrupted: no device type"},
      {kQuery, kTagDV, "Client message corrupted: no device version"},
      {kQuery, kTagSL, "Client message corrupted: no device version"},
      {kQuery, kTagRL, "Client message corrupted: no device version"},
      {kQuery, kTagDG, "Client message corrupted, no grp-name"},
      {kQuery, kTagDN, "Client message corrupted, no name"},
      {kReady, kTagSL, "Client message corrupted: no formatstring"},
      {kReady, kTagDV, "Client message corrupted, no version"},
      {kCall, kTagRQ, "Client message corrupted: no tid"},
      {kCall, kTagSF, "Client message corrupted: no formatstring"},
      {kAlerting, kTagRQ, "Server message corrupted: no request id"},
      {kAccept, kTagRQ, "Server message corrupted: no tid"},
      {kAccept, kTagSF, "Server message corrupted: no format"},
      {kReject, kTagRQ, "Server message corrupted: no tid", true},
      {kReject, kTagCC, "Message corrupted: no cause code"},
      {kReject, kTagCT, "Message corrupted: no cause message"},
      {kSrvContactRequest, kTagIP, "Server message corrupted: no ip"},
      {kSrvContactRequest, kTagPT, "Server message corrupted: no ip"},
      {kSrvContactRequest, kTagNT, "Server message corrupted: no tid"},
      {kSrvContactRequest, kTagGN, "Server message corrupted, no grp-name"},
      {kSrvQuery, kTagDT, "Server message corrupted: no device type"},
      {kSrvQuery, kTagRL, "Server message corrupted: no device version"},
      {kSrvReady, kTagDN, "Server message corrupted, no name"},
      {kSrvCall, kTagRQ, "Server message corrupted: no tid"},
      {kSrvCall, kTagPT, "Server message corrupted: no port"},
      {kSrvCall, kTagNT, "Server message corrupted: no nattype"},
      {kSrvCall, kTagSC, "Server message corrupted: no sample count"},
      {kSrvCall, kTagRP, "Server message corrupted: most recent port"},
      {kSrvCall, kTagNP, "Server message corrupted: no min port"},
      {kSrvCall, kTagXP, "Server message corrupted: no max port"},
      {kSrvCall, kTagXU, "Server message corrupted: no dont know yet"},
      {kSrvCall, kTagDC, "Server message corrupted: no dont know yet", true},
      {kSrvCall, kTagND, "Server message corrupted: no avg distance"},
      {kSrvCall, kTagI2, "Server message corrupted, no internal IP"},
      {kSrvCall, kTagP2, "Server message corrupted, no internal Port"},
      {kSrvAlerting, kTagDG, "Server message corrupted, no grp-name"},
      {kSrvAccept, kTagP2, "Server message corrupted, no internal Port"},
      {kSrvReject, kTagCC, "Server message corrupted: no cause code"},
      {kSrvReject, kTagCT, "Server message corrupted: no message"},
      {kSrvRelayRequest, kTagRI, "Server message corrupted: no ip"},
      {kSrvRelayRequest, kTagSS, "Server message corrupted: no port"},
      {kSrvRelayRequestErr, kTagMS, "Server message corrupted: no tid"},
      {kBeginCallLogOk, kTagLF, "Server message corrupted: no lxog frequency"},
      {kWriteCallLogOk, kTagLF, "Server message corrupted: no log frequency"},
  };
  for (const MissingCase& c : cases) {
    // Shows the tag as its two letters, high byte first: a tag of 0x5251 would print as RQ.
    SCOPED_TRACE(std::to_string(c.type) + " without " + static_cast<char>(c.omit >> 8) +
                 static_cast<char>(c.omit & 0xFF));
    // A new call with cleared records for each row, so a line logged by an earlier row cannot
    // satisfy this one.
    newCall();
    EXPECT_EQ(-1, feed(build(c.type, kPeerSsrc, c.omit, c.shortField)));
    EXPECT_TRUE(host.logged(std::string("Error: ") + c.error + "\n")) << host.logText();
    // The port named is the call's own 9150, which it keeps, and not the 9200 that the datagram
    // came in on.
    EXPECT_TRUE(host.logged("ProcessMessage: did NOT take rcv-port 9150\n"));
    EXPECT_EQ(kOwnPort, call->ownPort);
    EXPECT_EQ(CC_IDLE, call->state);
    EXPECT_EQ(0, call->peer.valid);
    EXPECT_TRUE(host.datagrams.empty());
    EXPECT_TRUE(host.notifications.empty());
  }
}

// Sends three types with an SSRC that belongs to nobody in the call. They are refused without an
// answer, and the refused CALL must not report a codec to the host either.
TEST_F(Parser, ADatagramOfAnotherSsrcIsNotTaken) {
  holdCall();
  // holdCall() gives the client the peer's SSRC; a value of its own makes the log line show all
  // three in order: received, current client, peer.
  call->currentClient.ssrc = 0xCCCC;
  EXPECT_EQ(-1, feed(build(rvcp::kReady, 0xBADBAD)));
  EXPECT_TRUE(host.logged("CIpTelephonyState:SSRC NOT OK (badbad != cccc != 11223344)\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("ProcessMessage: did NOT take rcv-port 9150\n"));
  // This type has its own check and its own log text.
  EXPECT_EQ(-1, feed(build(rvcp::kDecInfo, 0xBADBAD)));
  EXPECT_TRUE(host.logged("DEC_INFO: ssrc not valid\n"));
  EXPECT_EQ(-1, feed(build(rvcp::kCall, 0xBADBAD)));
  EXPECT_EQ(kOwnPort, call->ownPort);
  EXPECT_EQ(kPeerSsrc, call->peer.ssrc);
  EXPECT_EQ(CC_ACCEPT, call->state);
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_TRUE(host.notifications.empty()) << "no codec report from a refused CALL";
  // The call's own CALL reports the peer's codec.
  feed(build(rvcp::kCall, kPeerSsrc));
  // Counts notifications of number 44, the codec report. With the right SSRC the same CALL
  // produces exactly one.
  ASSERT_EQ(1u, host.notificationsOf(44).size()) << host.logText();
  EXPECT_EQ("AAC-LD/48000/2", host.notificationsOf(44)[0].dataText());
}

// The receive port is taken over only after a datagram was accepted. First a complete QUERY moves
// the port from 9150 to 9200, then a broken one on port 9300 has to leave it at 9200.
TEST_F(Parser, ATakenDatagramMovesTheOwnPortARefusedOneDoesNot) {
  const int taken = feed(build(rvcp::kQuery, kPeerSsrc), kPeer, kPeerPort, kReceivePort);
  // The text of the result is not fixed, only its sign: zero or more means taken, -1 means
  // refused.
  ASSERT_GE(taken, 0) << host.logText();
  EXPECT_EQ(kReceivePort, call->ownPort);
  EXPECT_TRUE(host.logged("ProcessMessage: rcv-port 9200\n"));
  // The call was idle, so the QUERY also made its sender the peer.
  EXPECT_EQ(1, call->peer.valid);
  EXPECT_EQ(kPeer, call->peer.publicIp);
  EXPECT_EQ(kReceivePort, call->peer.receivePort);
  EXPECT_EQ(kPeerSsrc, call->currentClient.ssrc);

  // The sender and SSRC are those of the accepted QUERY; only the missing field can be the reason
  // for the refusal.
  EXPECT_EQ(-1, feed(build(rvcp::kQuery, kPeerSsrc, rvcp::kTagRL), kPeer, kPeerPort, 9300));
  EXPECT_EQ(kReceivePort, call->ownPort);
  EXPECT_TRUE(host.logged("ProcessMessage: did NOT take rcv-port 9200\n"));
}

TEST_F(Parser, TheLogLinesOfAReceivedQuery) {
  // Built by hand, because the QUERY from build() has neither a profile nor a name too long for
  // its field.
  const std::vector<uint8_t> query = Datagram(rvcp::kQuery, kPeerSsrc)
                                         .bytes(rvcp::kTagDT, "IP Codec")
                                         .text(rvcp::kTagDV, "4.5.6")
                                         .bytes(rvcp::kTagSL, names({"AAC-LD"}))
                                         .bytes(rvcp::kTagRL, names({"AAC-LD"}))
                                         .text(rvcp::kTagDG, "east")
                                         .text(rvcp::kTagDN, std::string(40, 'N'))
                                         .text(rvcp::kTagPF, "studio profile")
                                         .build();
  feed(query);
  // Written before the datagram is judged: rcv-port is still the call's old 9150 although it
  // arrived on 9200, and expssrc is 0 because there is no client yet.
  EXPECT_TRUE(
      host.logged("--- Client Msg --- "
                  "(ip=10.0.0.2,port=9150,ssrc=11223344,expssrc=0,rcv-port=9150,state=0)\n"))
      << host.logText();
  EXPECT_TRUE(host.logged("QUERY\n"));
  EXPECT_TRUE(host.logged("CIpTelephonyState::QUERY Profile (p=studio profile)\n"));
  // The name is cut to its 32-byte field.
  EXPECT_EQ(std::string(31, 'N'), call->peer.name);
  EXPECT_EQ(std::string(31, 'N'), call->currentClient.name);
  // The line shows the name as stored, already cut to 31 characters, and clients=1 because the
  // sender has become the peer by then.
  EXPECT_TRUE(host.logged("CIpTelephonyState::QUERY (name=" + std::string(31, 'N') +
                          ",grp=east,ssrc=11223344,ip=10.0.0.2,clients=1)\n"))
      << host.logText();
}

// While a call is connected, both types that can open a new one are answered with a busy reject.
// The test checks that the answer goes to the second caller and that nothing of that caller
// reaches the connected peer.
TEST_F(Parser, ASecondCallerIsRejectedAsBusyAndTheCallStays) {
  for (uint16_t type : {rvcp::kContactRequest, rvcp::kQuery}) {
    SCOPED_TRACE(type);
    newCall();
    holdCall();
    // The address, port, SSRC and receive port all differ from the running call's, so any of them
    // leaking into the call would be seen.
    EXPECT_EQ(-1, feed(build(type, kSecondSsrc), kSecond, 9170, 9201));
    ASSERT_EQ(1u, host.datagrams.size()) << host.logText();
    const SentDatagram& reject = host.datagrams[0];
    EXPECT_EQ(rvcp::kReject, reject.type());
    EXPECT_TRUE(reject.fromPort);
    EXPECT_EQ(kSecond, reject.ip);
    EXPECT_EQ(9170, reject.port);
    // Sent from the call's port 9150, not from the 9201 on which the second caller's datagram
    // arrived.
    EXPECT_EQ(kOwnPort, reject.localPort);
    EXPECT_TRUE(reject.scrambled());
    EXPECT_EQ(kSecondSsrc, reject.ssrc());
    // The reject carries request id 0 for both types, even though the CONTACT_REQUEST came with
    // 0x77.
    EXPECT_EQ(0u, reject.u32(rvcp::kTagRQ));
    EXPECT_EQ(1u, reject.u32(rvcp::kTagCC));
    EXPECT_EQ("Busy", reject.text(rvcp::kTagCT));
    EXPECT_TRUE(host.logged("CIpTelephonyState: Rejecting beacuse busy\n"));
    EXPECT_EQ(CC_ACCEPT, call->state);
    EXPECT_EQ(1, call->peer.valid);
    EXPECT_EQ(kPeer, call->peer.publicIp);
    EXPECT_EQ(kPeerSsrc, call->peer.ssrc);
    EXPECT_STREQ("Studio A", call->peer.name);
    EXPECT_EQ(kOwnPort, call->ownPort);
  }
}

TEST_F(Parser, AForwardedRequestToAConnectedCallIsNotTaken) {
  holdCall(CC_ACCEPT);
  // Datagrams that come through the server are fed with address and ports of 0.
  EXPECT_EQ(-1, feed(build(rvcp::kSrvContactRequest, kD), 0, 0, 0));
  EXPECT_TRUE(host.logged("CIpTelephonyState::SRV_CONTACT_REQUEST (name=Studio B,grp=east,"));
  // Unlike a direct second caller, a forwarded one gets no busy answer at this point; the request
  // is only parsed, logged and refused.
  EXPECT_TRUE(host.datagrams.empty());
  EXPECT_EQ(CC_ACCEPT, call->state);
  EXPECT_STREQ("Studio A", call->peer.name);
}

// The result -1 does not mean an error here: the reply is read and its frequency stored, but it
// does not count as a datagram of the call, so the port stays as it was.
TEST_F(Parser, CallLogRepliesStoreTheFrequencyAndAreNotTaken) {
  EXPECT_EQ(-1, feed(build(rvcp::kBeginCallLogOk, kD), 0, 0, 0));
  EXPECT_EQ(500, call->callLog.logFrequency);
  EXPECT_TRUE(host.logged("RVCP_BEGIN_CALL_LOG_OK\n"));
  EXPECT_TRUE(host.logged("ProcessMessage: did NOT take rcv-port 9150\n"));
}

TEST_F(Parser, TheForwardedCallsInternalPortIsThePeersLocalPort) {
  for (uint16_t type : {rvcp::kSrvCall, rvcp::kSrvAccept}) {
    SCOPED_TRACE(type);
    newCall();
    // A forwarded datagram carries the directory's SSRC, and only in one of the server call states
    // can it match this unit's call by name.
    holdCall(CC_SRV_EXPECT_USER_CSD);
    // Has to equal the name in the datagram, "Studio B"; the group is "east" on both sides
    // already. With holdCall()'s "Studio A" the lookup would find no call.
    copyField(call->peer.name, sizeof call->peer.name, "Studio B");
    feed(build(type, kD), 0, 0, 0);
    EXPECT_EQ(5555, call->peer.localPort) << host.logText();
    EXPECT_EQ(hostIp("192.168.1.5"), call->peer.localIp);
    // The port inside the datagram belongs to the peer; the call's own port does not change, as
    // the receive port was 0.
    EXPECT_EQ(kOwnPort, call->ownPort);
    EXPECT_EQ(4000, call->peer.recentPort);
    EXPECT_EQ(3, call->peer.upCount);
    EXPECT_EQ(1u, call->peer.connectionType);
    EXPECT_EQ(0x77u, call->currentClient.requestId);
    // A missing format string is only a warning for these two types, while a direct CALL without
    // one is refused.
    EXPECT_TRUE(host.logged("Warning: Client message corrupted: no formatstring\n"));
  }
  // After the loop the log holds only the second pass, since newCall() clears it, so this is the
  // line of the forwarded ACCEPT.
  EXPECT_TRUE(
      host.logged("(req-id=77,SC=10,MRUP=4000,MinPrt=3990,MaxPrt=4010,Up=3,Down=1,"
                  "GivenPrt=5555)\n"))
      << host.logText();
}

TEST_F(Parser, ATakenDatagramThroughTheServerKeepsTheOwnPort) {
  // A forwarded contact request reaches an idle call through the server: no port of the
  // unit comes with it.
  ASSERT_GE(feed(build(rvcp::kSrvContactRequest, kD), 0, 0, 0), 0) << host.logText();
  EXPECT_EQ(CC_FWD_REQUEST_RSD, call->state);
  // The datagram was accepted, but a receive port of 0 must not replace the call's own; otherwise
  // the call would go on sending from port 0.
  EXPECT_EQ(kOwnPort, call->ownPort);
  EXPECT_TRUE(host.logged("ProcessMessage: rcv-port 9150\n"));
}

TEST_F(Parser, TypesWithoutAParserAreNotTaken) {
  // None of these has an entry in fieldsOf(), so each goes out as a header without fields. The
  // header itself is valid, so it is the type that is refused.
  for (uint16_t type : {2016, 2017, 5009, 1001}) {
    SCOPED_TRACE(type);
    // The expected line is the same in each pass, so the log has to be emptied first.
    host.clearRecords();
    EXPECT_EQ(-1, feed(build(type, kPeerSsrc)));
    EXPECT_TRUE(host.logged("ProcessMessage: did NOT take rcv-port 9150\n"));
  }
}

}  // namespace

TEST_F(Parser, TheEventsReadTheDatagramThatWasHandedOver) {
  // Called directly, without the handler's copy into receiveBuffer: the capability check
  // of the QUERY still reads this datagram's lists and answers READY.
  const std::vector<uint8_t> query = build(rvcp::kQuery, kPeerSsrc);
  // Calls ProcessMessage() directly instead of through feed(), so the receive buffer is still
  // empty when parsing starts.
  ASSERT_GE(call->ProcessMessage(host, query.data(), static_cast<int>(query.size()), kPeer,
                                 kPeerPort, kReceivePort),
            0)
      << host.logText();
  // ProcessMessage() has stored the datagram and its length itself, which is what the events that
  // follow it read.
  EXPECT_EQ(query.size(), call->received.receiveLength);
  EXPECT_EQ(0, std::memcmp(query.data(), call->received.receiveBuffer, query.size()));
  ASSERT_EQ(1u, host.datagrams.size()) << host.logText();
  // A READY proves that the codec lists were found; the capability check reads them from the
  // stored datagram.
  EXPECT_EQ(rvcp::kReady, host.datagrams[0].type());
  EXPECT_EQ(CC_PREP_CALL_RSD, call->state);
}

// Feeds one datagram per row and looks for the log lines it must leave. Addresses appear in two
// forms, dotted or in hex: l-ip=c0a80105 is 192.168.1.5.
TEST_F(Parser, TheLogLinesOfEachKindOfDatagram) {
  using namespace rvcp;
  // Built ahead of the table because its size is part of the expected line.
  const std::vector<uint8_t> relayRequest = build(kSrvRelayRequest, kD);
  // One row: what to feed, whether a call must be running for the parser to get that far, and the
  // log lines expected.
  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    bool inCall;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"contact request",
       build(kContactRequest, kPeerSsrc),
       false,
       {"--- Client Msg --- (ip=10.0.0.2,port=9150,ssrc=11223344,expssrc=0,rcv-port=9150,"
        "state=0)\n",
        "CONTACT_REQUEST\n"}},
      {"call",
       build(kCall, kPeerSsrc),
       true,
       {"CALL\n", "fmt=AAC-LD/48000/2, l=14\n",
        "CIpTelephonyState:readCodecFromMessage: AAC-LD/48000/2\n"}},
      {"forwarded contact request",
       build(kSrvContactRequest, kD),
       false,
       {"SRV_CONTACT_REQUEST: \n",
        "CIpTelephonyState::SRV_CONTACT_REQUEST (name=Studio B,grp=east,ssrc=d1d2d3d4,req-id=77,"
        "ip=10.0.0.3)\n"}},
      {"forwarded query",
       build(kSrvQuery, kD),
       false,
       {"SRV_QUERY: \n", "CIpTelephonyState::SRV_QUERY (name=Studio B,grp=east,ssrc=d1d2d3d4)\n"}},
      {"forwarded call",
       build(kSrvCall, kD),
       true,
       {"SRV_CALL: \n", "Warning: Client message corrupted: no formatstring\n",
        "(req-id=77,SC=10,ip=10.0.0.3,l-ip=c0a80105,MRUP=4000,MinPrt=3990,MaxPrt=4010,Up=3,"
        "Down=1,name=Studio B,grp=east)\n"}},
      {"forwarded alerting",
       build(kSrvAlerting, kD),
       true,
       {"SRV_ALERTING: \n", "(req-id=77,SC=10,MRUP=4000,MinPrt=3990,MaxPrt=4010,Up=3,Down=1)\n"}},
      {"relay request",
       relayRequest,
       true,
       {"SRV_RELAY_REQUEST: \n", "SRV_RELAY_REQUEST: (sz=" + std::to_string(relayRequest.size()) +
                                     ",relay-ip=10.7.7.7,port=40000,ssrc=0x99,ip=10.0.0.3,"
                                     "port=9150)\n"}},
      {"relay request ok",
       Datagram(kSrvRelayRequestOk, kD)
           .u32(kTagRQ, 0x77)
           .u32(kTagRI, hostIp("10.7.7.7"))
           .u16(kTagRP, 40000)
           .u32(kTagSS, 0x99)
           .build(),
       true,
       {"SRV_RELAY_REQUEST_OK: \n", "CIpTelephonyState::SSRC=99,d1d2d3d4\n"}},
      {"forwarding error without fields",
       Datagram(kSrvFwdRequestError, kD).build(),
       false,
       {"SRV_FWDREQUEST_ERROR: \n", "ERROR\n", "Error: \n"}},
      {"forwarding error",
       Datagram(kSrvFwdRequestError, kD).u32(kTagRQ, 0x77).text(kTagMS, "no such unit").build(),
       false,
       {"Error: no such unit\n"}},
      {"write call log reply", build(kWriteCallLogOk, kD), true, {"RVCP_WRITE_CALL_LOG_OK\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    newCall();
    // A server call state, because most rows with a running call come through the server and match
    // only there.
    if (c.inCall) holdCall(CC_SRV_EXPECT_USER_CSD);
    // Byte 8 is the first byte of the SSRC in the header. The directory's 0xD1D2D3D4 gives 0xD1
    // and the peer's 0x11223344 gives 0x11, so the byte shows whether to feed the datagram with
    // zero address and ports.
    const bool fromServer = c.datagram[8] == 0xD1;
    if (fromServer)
      feed(c.datagram, 0, 0, 0);
    else
      feed(c.datagram);
    // Looks for each line on its own; their order and any further lines are not checked.
    for (const std::string& line : c.lines)
      EXPECT_TRUE(host.logged(line)) << line << host.logText();
  }
}
