// The contact-info client: the contact request and its repeats, the replies, the choice
// of connection method for the contact, the shortcut of the first attempt, the server
// path, contact data for the host, suspend and resume.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "support/UnitRoot.h"
#include "tests/app/telephony/DirectoryTestHandler.h"
#include "tests/app/telephony/LogCapture.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

using Client = CIpServComm_ConnectClient;
using qntest::DirectoryTestHandler;

// SetUp gives this SSRC to the client, request() expects it in what is sent, and the replies carry
// it unless a test passes another.
constexpr uint32_t kSsrc = 0x5A5A0101u;
// SetUp stores this as the own public address. A contact with the same publicIp therefore counts
// as being behind the same NAT.
constexpr uint32_t kOwnPublic = 0xC6336401u;  // 198.51.100.1

// The values one contact reply carries. The defaults describe a contact without a local address
// whose two ports are equal, so the first-attempt shortcut stays out of the way until a test
// changes the ports.
struct Contact {
  uint32_t publicIp = 0xCB007105u;  // 203.0.113.5
  uint16_t publicPort = 5004;
  uint32_t localIp = 0;
  uint16_t localPort = 5004;
  uint8_t status = 1;
  uint32_t natType = 0;
  std::string group = "studio";
  std::string name = "unitA";
};

// Builds the bytes of a contact reply in the form the client receives. The keep predicate is asked
// for each tag, and returning false leaves that field out, which is how the test of missing fields
// produces its messages.
std::string contactInfo(
    const Contact& c, uint32_t ssrc = kSsrc,
    const std::function<bool(uint16_t)>& keep = [](uint16_t) { return true; }) {
  CIpRvcpMessage m;
  m.init(rvcp::kDirContactInfo, ssrc, true);
  auto u32 = [&](uint16_t tag, uint32_t v) {
    if (!keep(tag)) return;
    m.setTag(tag);
    m.addUlong(v);
  };
  auto u16 = [&](uint16_t tag, uint16_t v) {
    if (!keep(tag)) return;
    m.setTag(tag);
    m.addU16(v);
  };
  auto text = [&](uint16_t tag, const std::string& t) {
    if (!keep(tag)) return;
    m.setTag(tag);
    // The length counts the terminating zero, as it does in the client's own requests: "unitA" is
    // sent as 6 bytes.
    m.addField(t.c_str(), static_cast<uint16_t>(t.size() + 1));
  };
  u32(rvcp::kTagIP, c.publicIp);
  u16(rvcp::kTagPT, c.publicPort);
  u32(rvcp::kTagI2, c.localIp);
  u16(rvcp::kTagP2, c.localPort);
  if (keep(rvcp::kTagST)) {
    m.setTag(rvcp::kTagST);
    m.addU8(c.status);
  }
  u32(rvcp::kTagNT, c.natType);
  text(rvcp::kTagGN, c.group);
  text(rvcp::kTagDN, c.name);
  // Scrambling comes last, once all fields are in, because the finished bytes are what deliver()
  // hands to the client.
  m.scramble();
  // The length is passed explicitly since the message contains zero bytes, at which a plain C
  // string would end.
  return std::string(reinterpret_cast<const char*>(m.data()), m.length());
}

// Builds a reply that is not contact data. Without fields it has no RC code, which the client
// treats as corrupted; with them it carries code 103 and a text.
std::string simpleReply(uint16_t type, bool withFields) {
  CIpRvcpMessage m;
  m.init(type, kSsrc, true);
  if (withFields) {
    m.setTag(rvcp::kTagRC);
    m.addU16(103);
    m.setTag(rvcp::kTagMS);
    // Nine characters plus the terminating zero make 10.
    m.addField("not found", 10);
  }
  m.scramble();
  return std::string(reinterpret_cast<const char*>(m.data()), m.length());
}

// Holds one handler that records what the client does and one client under test. Tests that loop
// over cases call TearDown and SetUp themselves to get a new client, while the handler object
// lives on through the whole test.
class ConnectClient : public testing::Test {
 protected:
  void SetUp() override {
    // The recordings are emptied here because the handler is reused between cases; otherwise calls
    // and datagrams of an earlier case would be counted again.
    handler.calls.clear();
    handler.notes.clear();
    handler.datagrams.clear();
    handler.statuses.clear();
    handler.directoryData().directoryServers.push_back({"192.0.2.7", "dir"});
    client = std::make_unique<Client>(&handler, kSsrc);
    // The own address is set anew each time, since TearDown resets the directory data that holds
    // it.
    handler.directoryData().identityList.front().publicIp = kOwnPublic;
  }
  void TearDown() override {
    // The client goes before the directory data is reset, so no client is left while its handler's
    // data is cleared.
    client.reset();
    handler.directoryData().reset();
  }
  // Passes the bytes to the client as if they had arrived from the server and returns its result:
  // 1 for a reply that was taken, -1 for one that could not be used.
  int deliver(const std::string& bytes) {
    return client->ProcessMessage(&handler, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
  }
  const std::vector<uint32_t>& statuses() const { return handler.statuses; }
  // The status of the last notification 36 to the host, or 0xFFFFFFFF.
  uint32_t lastStatusNote() const {
    // The start value stands for "no such note". Later notes overwrite earlier ones, so the last
    // wins, and the size check keeps the copy to exactly four bytes.
    uint32_t s = 0xFFFFFFFFu;
    for (const auto& n : handler.notes) {
      if (n.number == 36 && n.data.size() == 4) std::memcpy(&s, n.data.data(), 4);
    }
    return s;
  }
  // The fields of a sent contact request.
  static std::pair<std::string, std::string> request(const qntest::DirectoryDatagram& d) {
    CIpRvcpMessage m;
    // Loading must succeed before the type, SSRC and fields mean anything. The checks are
    // non-fatal, so a bad datagram still returns a pair and the calling test goes on.
    EXPECT_TRUE(m.load(d.bytes.data(), d.bytes.size()));
    EXPECT_EQ(rvcp::kDirGetConnectInfo, m.type());
    EXPECT_EQ(kSsrc, m.ssrc());
    char group[64] = {};
    char name[64] = {};
    uint32_t gl = 0;
    uint32_t nl = 0;
    EXPECT_TRUE(m.getField(rvcp::kTagGN, group, &gl, sizeof group));
    EXPECT_TRUE(m.getField(rvcp::kTagDN, name, &nl, sizeof name));
    // The reported length includes the terminating zero, so "studio" gives 7.
    EXPECT_EQ(std::strlen(group) + 1, gl);
    EXPECT_EQ(std::strlen(name) + 1, nl);
    // The name comes first in the pair, although the group field precedes it in the message.
    return {name, group};
  }
  DirectoryTestHandler handler;
  std::unique_ptr<Client> client;
};

TEST_F(ConnectClient, ConnectRequestSendsTheContactRequestToTheFirstServer) {
  EXPECT_EQ(0, client->connectRequest(&handler, "unitA", "studio"));
  EXPECT_EQ(Client::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE, client->state);
  EXPECT_EQ(1000000, client->wait);
  ASSERT_EQ(1u, handler.datagrams.size());
  EXPECT_EQ(0xC0000207u, handler.datagrams[0].ip);
  EXPECT_EQ(0, handler.datagrams[0].port);
  EXPECT_EQ(0x80, static_cast<uint8_t>(handler.datagrams[0].bytes[12]) & 0x80);
  const auto [name, group] = request(handler.datagrams[0]);
  EXPECT_EQ("unitA", name);
  EXPECT_EQ("studio", group);
  // Only from IDLE.
  EXPECT_EQ(-1, client->connectRequest(&handler, "unitB", "studio"));
  // The refused second call must not have sent anything, so the count stays at one.
  EXPECT_EQ(1u, handler.datagrams.size());
}

// Reads the request with a separate implementation of the format, so that an error made alike in
// the C++ writer and reader would still show.
TEST_F(ConnectClient, ThePythonReaderReadsTheContactRequest) {
  client->connectRequest(&handler, "unitA", "studio");
  ASSERT_EQ(1u, handler.datagrams.size());
  int status = -1;
  // The datagram travels as hex text inside the script, which avoids quoting raw bytes. The
  // scrambler constant is passed along so that both sides use the same value.
  const std::string out = qntest::pythonOutput(
      "import sys\nsys.path.insert(0, '" + std::string(QN_SOURCE_DIR) +
          "/tests/peers/rvcp')\nimport rvcp\n"
          "h, f = rvcp.read(bytes.fromhex('" +
          qntest::hexText(handler.datagrams[0].bytes.data(), handler.datagrams[0].bytes.size()) +
          "'), " + std::to_string(rvcp::kScramblerConstant) +
          ")\nprint(h['type'], hex(h['ssrc']), h['flags'], f)\n",
      &status);
  EXPECT_EQ(0, status) << out;
  // The order of the fields and their trailing zeros are part of the expected text, so changing
  // either in the client breaks this line.
  EXPECT_EQ("12100 0x5a5a0101 128 [('GN', b'studio\\x00'), ('DN', b'unitA\\x00')]", out);
}

// Runs a request and its reply for pairs of NAT types and compares the one call the client makes
// on the handler. The contact's type is known only from the reply, so the choice falls when the
// reply arrives.
TEST_F(ConnectClient, ChoiceOfConnectionMethod) {
  struct Case {
    const char* what;
    uint32_t ownNat;
    Contact contact;
    std::string call;
  };
  Contact sameNat;
  sameNat.publicIp = kOwnPublic;
  sameNat.localIp = 0x0A000005;
  sameNat.localPort = 5004;
  sameNat.natType = 6;
  auto nat = [](uint32_t type) {
    Contact c;
    c.natType = type;
    return c;
  };
  // Without a local address the same-NAT rule cannot apply, and the pair 4 against 4 is decided by
  // type like any other.
  Contact sameAddressNoLocal = nat(4);
  sameAddressNoLocal.publicIp = kOwnPublic;
  const std::string fwd = "send_fwd_request unitA studio 203.0.113.5:5004 0.0.0.0:5004";
  const std::string bySrv = "connect_by_server unitA studio 203.0.113.5:5004 0.0.0.0:5004 5a5a0101";
  // Each row gives the own type and then the contact. The choice depends on which side is which:
  // own 4 against contact 5 goes through the server, while own 5 against contact 4 sends a forward
  // request. A full cone contact (2) is connected directly, but an own full cone does not have
  // that effect against a restricted contact.
  const Case cases[] = {
      {"same NAT, symmetric", 6, sameNat, "connectIp unitA studio 10.0.0.5:5004 198.51.100.1:5004"},
      {"full cone against symmetric own", 6, nat(2),
       "connectIp unitA studio 203.0.113.5:5004 0.0.0.0:5004"},
      {"both symmetric", 5, nat(6), bySrv},
      {"symmetric against port restricted", 4, nat(5), bySrv},
      {"port restricted against symmetric", 5, nat(4), fwd},
      {"symmetric against ip restricted", 3, nat(6), fwd},
      {"symmetric against none", 0, nat(5), fwd},
      {"symmetric own against none", 6, nat(0), fwd},
      {"no NAT on either side", 0, nat(0), fwd},
      {"own full cone, contact restricted", 2, nat(3), fwd},
      {"same public address without local address", 4, sameAddressNoLocal,
       "send_fwd_request unitA studio 198.51.100.1:5004 0.0.0.0:5004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // This must follow SetUp, because TearDown has just reset the directory data, and precede the
    // reply, which triggers the choice.
    handler.directoryData().identityList.front().natType = c.ownNat;
    ASSERT_EQ(0, client->connectRequest(&handler, "unitA", "studio"));
    EXPECT_EQ(1, deliver(contactInfo(c.contact)));
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ(c.call, handler.calls[0]);
    EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
    EXPECT_EQ(-1, client->wait);
    EXPECT_EQ(0, client->repeat);
    // The contact data went to the host first (notification 19).
    ASSERT_FALSE(handler.notes.empty());
    bool reported = false;
    // Status notes are collected in the same list, so the whole list is searched for number 19.
    for (const auto& n : handler.notes) reported |= n.number == 19;
    EXPECT_TRUE(reported);
    handler.calls.clear();
  }
}

// With no local address and a nonzero local port that differs from the public one, the client
// sends the forward request at once. Local 5006 against public 5004 qualifies; equal ports, a
// local port of 0 or a known local address do not.
TEST_F(ConnectClient, FirstAttemptShortcutForAContactBehindAPortChangingNat) {
  struct Case {
    uint32_t localIp;
    uint16_t localPort;
    uint16_t publicPort;
    bool shortcut;
  };
  for (const Case& c : {Case{0, 5006, 5004, true}, Case{0, 5004, 5004, false},
                        Case{0, 0, 5004, false}, Case{0x0A000009, 5006, 5004, false}}) {
    SCOPED_TRACE(c.localPort);
    TearDown();
    SetUp();
    Contact contact;
    contact.localIp = c.localIp;
    contact.localPort = c.localPort;
    contact.publicPort = c.publicPort;
    // Type 2 makes the two outcomes distinguishable: the shortcut gives send_fwd_request, the
    // ordinary choice connectIp.
    contact.natType = 2;  // the table would connect directly
    client->connectRequest(&handler, "unitA", "studio");
    qntest::LogCapture log;
    deliver(contactInfo(contact));
    ASSERT_EQ(1u, handler.calls.size());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // call begins with that text.
    EXPECT_EQ(c.shortcut, handler.calls[0].rfind("send_fwd_request", 0) == 0) << handler.calls[0];
    EXPECT_EQ(c.shortcut,
              log.has("CONNECTION_REQUEST_FIRST_ATTEMPT_STATE: sending contact request"));
    EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  }
}

TEST_F(ConnectClient, ContactDataForTheHost) {
  Contact contact;
  contact.localIp = 0x0A000005;
  contact.localPort = 6000;
  client->expectContactInfo(&handler, "unitA", "studio");
  EXPECT_EQ(Client::CONTACT_INFO_WAIT_STATE, client->state);
  EXPECT_EQ(1000000, client->wait);
  ASSERT_EQ(1u, handler.datagrams.size());
  // Drops the notes made by the request, so that exactly the one caused by the reply is counted
  // below.
  handler.notes.clear();
  deliver(contactInfo(contact));
  ASSERT_EQ(1u, handler.calls.size());
  // The local address when the contact has one.
  EXPECT_EQ("receivedContactData unitA studio 10.0.0.5:6000", handler.calls[0]);
  ASSERT_EQ(1u, handler.notes.size());
  const auto& n = handler.notes[0];
  EXPECT_EQ(19, n.number);
  const uint32_t contactIp = 0xCB007105u;
  // The length 13 is needed because of the embedded zeros: 6 bytes for "unitA" and 7 for "studio",
  // each with its zero. The contact's and the own public address follow as four bytes each, in the
  // machine's byte order.
  std::string expected("unitA\0studio\0", 13);
  expected.append(reinterpret_cast<const char*>(&contactIp), 4);
  expected.append(reinterpret_cast<const char*>(&kOwnPublic), 4);
  EXPECT_EQ(expected, n.data);
  // The note carries the public address and port even though the handler call above received the
  // local ones.
  EXPECT_EQ(contactIp, n.ip);
  EXPECT_EQ(5004u, n.port);
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);

  // Without a local address: the public one.
  client->reset();
  handler.calls.clear();
  contact.localIp = 0;
  client->expectContactInfo(&handler, "unitA", "studio");
  deliver(contactInfo(contact));
  ASSERT_EQ(1u, handler.calls.size());
  EXPECT_EQ("receivedContactData unitA studio 203.0.113.5:5004", handler.calls[0]);
}

TEST_F(ConnectClient, ContactForTheStoredRecordAndTheBuddysPassword) {
  CIpClientData buddy;
  copyField(buddy.name, 32, "unitA");
  copyField(buddy.group, 32, "studio");
  // The reply has no password field, so the one in the stored record has to come from the buddy
  // entry with this name and group.
  copyField(buddy.grp_pwd, 32, "buddy-secret");
  handler.directoryData().buddyList.push_back(buddy);
  client->expectContactInfo(&handler, "unitA", "studio");
  Contact contact;
  contact.natType = 4;
  // An SSRC other than the client's own shows which of the two the record keeps.
  deliver(contactInfo(contact, 0x77777777u));
  ASSERT_EQ(1u, client->contactRecords.size());
  const CIpClientData& held = client->contactRecords.front();
  EXPECT_EQ(0xCB007105u, held.publicIp);
  EXPECT_EQ(4u, held.natType);
  EXPECT_EQ(1, held.status);
  EXPECT_EQ(0x77777777u, held.ssrc);  // the reply's SSRC
  EXPECT_STREQ("buddy-secret", held.grp_pwd);
  // These two are the defaults of a new record; storing the reply leaves them as they were.
  EXPECT_EQ(2u, held.connectionType);
  EXPECT_EQ(150, held.punchTries);
  EXPECT_EQ(0, client->priorContactCount);
  // A second reply of the same peer: counted, not stored twice.
  client->expectContactInfo(&handler, "unitA", "studio");
  deliver(contactInfo(contact));
  EXPECT_EQ(1u, client->contactRecords.size());
  EXPECT_EQ(1, client->priorContactCount);
}

TEST_F(ConnectClient, AReplyForAnotherNameLeavesTheRequestToItsTimeout) {
  client->connectRequest(&handler, "unitA", "studio");
  Contact other;
  other.name = "unitB";
  qntest::LogCapture log;
  // The reply is well formed, so the result is 1, but it neither ends the request nor restarts its
  // wait.
  EXPECT_EQ(1, deliver(contactInfo(other)));
  EXPECT_TRUE(client->contactRecords.empty());
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_EQ(Client::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE, client->state);
  EXPECT_EQ(1000000, client->wait);
  // A name that only begins like the requested one is another name too.
  Contact prefix;
  prefix.name = "unit";
  deliver(contactInfo(prefix));
  EXPECT_TRUE(client->contactRecords.empty());
  // The timeout asks again.
  client->onTimedout(&handler);
  EXPECT_EQ(2u, handler.datagrams.size());
  // One repeat adds 500000 to the first wait of 1000000.
  EXPECT_EQ(1500000, client->wait);
  Contact right;
  right.natType = 2;
  // The request is still open after the wrong replies and the repeat, so the right name completes
  // it; type 2 leads to a direct connection.
  deliver(contactInfo(right));
  ASSERT_EQ(1u, handler.calls.size());
  EXPECT_EQ(0u, handler.calls[0].find("connectIp unitA studio 203.0.113.5:5004"));
}

// One request and five repeats make six datagrams. The wait grows by 500000 each time, from
// 1000000 to 1000000 + 5 * 500000 = 3500000, and the sixth timeout gives up instead of sending.
TEST_F(ConnectClient, SixContactRequestsThenTheServerTimeout) {
  ASSERT_EQ(0, client->connectRequest(&handler, "unitA", "studio"));
  std::vector<int32_t> waits{client->wait};
  for (int i = 0; i < 5; ++i) {
    client->onTimedout(&handler);
    waits.push_back(client->wait);
  }
  EXPECT_EQ((std::vector<int32_t>{1000000, 1500000, 2000000, 2500000, 3000000, 3500000}), waits);
  EXPECT_EQ(6u, handler.datagrams.size());
  for (const auto& d : handler.datagrams) EXPECT_EQ("unitA", request(d).first);
  // The repeats report no new status; the single 1 comes from the first request.
  EXPECT_EQ((std::vector<uint32_t>{1}), statuses());
  client->onTimedout(&handler);
  EXPECT_EQ(6u, handler.datagrams.size());
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  EXPECT_EQ(-1, client->wait);
  // The counter returns to zero while maxRepeats stays 5, so a later request gets its full number
  // of repeats.
  EXPECT_EQ(0, client->repeat);
  EXPECT_EQ(5, client->maxRepeats);
  // The handler's report of the timeout: status 8, timeout at the server.
  EXPECT_EQ((std::vector<std::string>{"connectClientTimedout"}), handler.calls);
  EXPECT_EQ((std::vector<uint32_t>{1, 8}), statuses());
  EXPECT_EQ(8u, lastStatusNote());
  // IDLE: nothing more.
  client->onTimedout(&handler);
  EXPECT_EQ(6u, handler.datagrams.size());
}

// Leaves out one field at a time. Each gap has its own error text and result -1, and the request
// stays open for a later good reply or its timeout.
TEST_F(ConnectClient, MissingFieldsKeepTheRequest) {
  struct Case {
    uint16_t tag;
    const char* text;
  };
  for (const Case& c : {Case{rvcp::kTagIP, "Server message corrupted, no IP"},
                        Case{rvcp::kTagPT, "Server message corrupted, no Port"},
                        Case{rvcp::kTagI2, "Server message corrupted, no internal IP"},
                        Case{rvcp::kTagP2, "Server message corrupted, no internal Port"},
                        Case{rvcp::kTagST, "Server message corrupted, no status"},
                        Case{rvcp::kTagNT, "Server message corrupted, no nattype"},
                        Case{rvcp::kTagGN, "Server message corrupted, no grp-name"},
                        Case{rvcp::kTagDN, "Server message corrupted, no name"}}) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    client->connectRequest(&handler, "unitA", "studio");
    // Values set by hand, unlike those of a new request, so that any reset or restart of the
    // counter or wait would show.
    client->repeat = 2;
    client->wait = 1234;
    qntest::LogCapture log;
    // The predicate keeps every tag but the one under test, so the error can only come from that
    // field.
    EXPECT_EQ(-1, deliver(contactInfo(Contact{}, kSsrc, [&](uint16_t t) { return t != c.tag; })));
    EXPECT_TRUE(log.has(std::string("Error: ") + c.text));
    EXPECT_EQ(Client::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE, client->state);
    EXPECT_EQ(1234, client->wait);
    EXPECT_EQ(2, client->repeat);
    EXPECT_TRUE(handler.calls.empty());
  }
}

TEST_F(ConnectClient, ErrorUnknownAndBrokenReplies) {
  client->connectRequest(&handler, "unitA", "studio");
  qntest::LogCapture log;
  // An error reply without a code is itself corrupted, so it does not end the request; the same
  // type with a code does, and reports status 12.
  EXPECT_EQ(-1, deliver(simpleReply(rvcp::kDirContactInfoError, false)));
  EXPECT_TRUE(log.has("Error: Server message corrupted: no code"));
  EXPECT_EQ(Client::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE, client->state);
  EXPECT_EQ(1, deliver(simpleReply(rvcp::kDirContactInfoError, true)));
  EXPECT_TRUE(log.has("CONTACT_INFO_ERROR"));
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  EXPECT_EQ(-1, client->wait);
  EXPECT_EQ((std::vector<uint32_t>{1, 12}), statuses());

  client->connectRequest(&handler, "unitA", "studio");
  // A well-formed message of a type the client does not know also ends the request, and its tags
  // are logged.
  EXPECT_EQ(1, deliver(simpleReply(2042, true)));
  EXPECT_TRUE(log.has("CIpServComm_ConnectClient::Unknown(2042): RC"));
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);

  client->connectRequest(&handler, "unitA", "studio");
  // Only the first 12 bytes are delivered, so parsing fails. The request stays open, and the full
  // reply further down answers it without a new request.
  const std::string cut = contactInfo(Contact{}).substr(0, 12);
  EXPECT_EQ(-1, deliver(cut));
  EXPECT_TRUE(log.has("Fatal error: Parsing failed"));
  EXPECT_EQ(Client::CONNECTION_REQUEST_FIRST_ATTEMPT_STATE, client->state);

  // A foreign SSRC is logged and the reply taken.
  Contact full;
  full.natType = 2;
  EXPECT_EQ(1, deliver(contactInfo(full, 0x12345678u)));
  EXPECT_TRUE(log.has("Client: SSRC not valid: 12345678!=5a5a0101"));
  EXPECT_EQ(1u, handler.calls.size());
}

// Here the connection goes through the server whatever the NAT types say, so the state after the
// request differs from that of connectRequest and timeouts keep it.
TEST_F(ConnectClient, ThroughTheServer) {
  EXPECT_EQ(0, client->onConnectionRequestSrv(&handler, "unitA", "studio"));
  EXPECT_EQ(Client::CON_WAIT_CON_DATA_SRV_STATE, client->state);
  ASSERT_EQ(1u, handler.datagrams.size());
  // A timeout sends again.
  client->onTimedout(&handler);
  EXPECT_EQ(Client::CON_WAIT_CON_DATA_SRV_STATE, client->state);
  EXPECT_EQ(2u, handler.datagrams.size());
  EXPECT_EQ(1500000, client->wait);
  Contact contact;
  // Type 2 would give a direct connection in the ordinary choice; the expected call shows that
  // this path does not use it.
  contact.natType = 2;
  deliver(contactInfo(contact));
  ASSERT_EQ(1u, handler.calls.size());
  EXPECT_EQ("connect_by_server unitA studio 203.0.113.5:5004 0.0.0.0:5004 5a5a0101",
            handler.calls[0]);
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);

  // Without a name: the held one; a second call while it is to be sent cancels it.
  handler.datagrams.clear();
  // Null names reuse the requested name, which outlasts the finished exchange until reset() clears
  // it.
  EXPECT_EQ(0, client->onConnectionRequestSrv(&handler, nullptr, nullptr));
  EXPECT_EQ(1u, handler.datagrams.size());
  EXPECT_EQ("unitA", request(handler.datagrams[0]).first);
  // The state is set by hand to reach the moment before sending, where a call without names
  // withdraws the request and stops the wait.
  client->state = Client::CONNECTION_REQUEST_SRV_STATE;
  EXPECT_EQ(0, client->onConnectionRequestSrv(&handler, nullptr, nullptr));
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  EXPECT_EQ(-1, client->wait);
  // Only from IDLE otherwise.
  client->state = Client::CONTACT_INFO_WAIT_STATE;
  EXPECT_EQ(-1, client->onConnectionRequestSrv(&handler, "unitA", "studio"));

  // After a reset there is no held name: nothing is sent.
  client->state = CIpServComm_Client::IDLE;
  client->reset();
  handler.datagrams.clear();
  // The result is 0 although no datagram goes out, so a caller cannot tell from it whether a
  // request was sent.
  EXPECT_EQ(0, client->onConnectionRequestSrv(&handler, nullptr, nullptr));
  EXPECT_TRUE(handler.datagrams.empty());
}

TEST_F(ConnectClient, SuspendAndResume) {
  qntest::LogCapture log;
  EXPECT_EQ(0, client->onSuspend());
  // Suspending takes the count from 0 to -1 and resuming brings it back to 0. A second suspend
  // that counted again would give -2.
  EXPECT_EQ(-1, client->priorContactCount);
  EXPECT_EQ(Client::SUSPENDED_STATE, client->state);
  client->onSuspend();  // already suspended: unchanged
  EXPECT_EQ(-1, client->priorContactCount);
  // No request starts while suspended; a contact reply is stored, nothing acts on it.
  EXPECT_EQ(-1, client->connectRequest(&handler, "unitA", "studio"));
  // The refused request left no name behind, and a reply is stored only if its name matches, so
  // the name is filled in here: five letters and the zero.
  std::memcpy(client->requestedName, "unitA", 6);
  EXPECT_EQ(1, deliver(contactInfo(Contact{})));
  EXPECT_EQ(1u, client->contactRecords.size());
  EXPECT_TRUE(handler.calls.empty());
  // The number is taken from the enum, so the expected line stays right if the states are
  // renumbered.
  char line[64];
  std::snprintf(line, sizeof line, "onContactInfo: Doing nothing (state=%d)",
                static_cast<int>(Client::SUSPENDED_STATE));
  EXPECT_TRUE(log.has(line));
  // Timeouts while suspended change nothing.
  for (int i = 0; i < 8; ++i) client->onTimedout(&handler);
  EXPECT_EQ(Client::SUSPENDED_STATE, client->state);
  EXPECT_TRUE(statuses().empty());
  EXPECT_EQ(0, client->onResume());
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  EXPECT_EQ(0, client->priorContactCount);
  EXPECT_TRUE(log.has("onResume: Resume ... "));
  // Resume outside the suspension does nothing.
  client->priorContactCount = 3;
  client->onResume();
  EXPECT_EQ(3, client->priorContactCount);
}

TEST_F(ConnectClient, ResetClearsTheRequestAndTheContacts) {
  client->expectContactInfo(&handler, "unitA", "studio");
  deliver(contactInfo(Contact{}));
  // Odd values for the wait and the counter prove that reset() does not touch them; it clears the
  // state, the names and the contacts.
  client->wait = 4242;
  client->repeat = 3;
  qntest::LogCapture log;
  client->reset();
  EXPECT_EQ(CIpServComm_Client::IDLE, client->state);
  EXPECT_STREQ("", client->requestedName);
  EXPECT_STREQ("", client->requestedGroup);
  EXPECT_TRUE(client->contactRecords.empty());
  EXPECT_EQ(4242, client->wait);
  EXPECT_EQ(3, client->repeat);
  char line[80];
  // The reply has already returned the client to IDLE, so state=1 is that state's number. The
  // address is narrowed to an unsigned for %x, which on a 64-bit system keeps its low 32 bits.
  std::snprintf(line, sizeof line, "CIpServComm_ConnectClient(%x)::Resetting state=1",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(client.get())));
  EXPECT_TRUE(log.has(line));
}

TEST_F(ConnectClient, LongReplyTextsAreCutToTheRecord) {
  // Thirty-one letters and the zero fill the 32 copied bytes, the longest name that fits. The
  // state is set by hand because no request is sent here.
  std::memcpy(client->requestedName, std::string(31, 'n').c_str(), 32);
  client->state = Client::CONTACT_INFO_WAIT_STATE;
  Contact contact;
  contact.name = std::string(31, 'n');
  contact.group = std::string(200, 'g');
  deliver(contactInfo(contact));
  ASSERT_EQ(1u, client->contactRecords.size());
  // The group of 200 letters is cut to 31, and the reply is still accepted because its name
  // matches.
  EXPECT_EQ(std::string(31, 'g'), std::string(client->contactRecords.front().group));
  // A name longer than the field is not the requested one.
  client->reset();
  std::memcpy(client->requestedName, std::string(31, 'n').c_str(), 32);
  client->state = Client::CONTACT_INFO_WAIT_STATE;
  // Cut to 31 letters this name would equal the requested one, so the comparison must not be made
  // on a shortened copy.
  contact.name = std::string(60, 'n');
  deliver(contactInfo(contact));
  EXPECT_TRUE(client->contactRecords.empty());
}

}  // namespace
