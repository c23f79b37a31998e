// The registration, peer-list and device-list client against a recording handler and a
// seconds counter driven by hand: what it sends to the directory server (read back field
// by field), what it reports to the host, and how it steps through the exchanges, the
// repeats and the failover.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryPassword.h"
#include "app/telephony/directory/PasswordDigest.h"
#include "tests/app/telephony/LogCapture.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using Client = CIpServComm_StatusClient;
using qntest::Datagram;
using qntest::SentDatagram;
using qntest::SentNotification;

// The identity, the expected digests and the server's replies all use this one value.
constexpr uint32_t kSsrc = 0x5EED1234;
constexpr uint32_t kServerA = 0xC0000201;  // 192.0.2.1
constexpr uint32_t kServerB = 0xC0000202;  // 192.0.2.2
constexpr uint32_t kPublicIp = 0xCB007107;
constexpr uint16_t kPublicPort = 40001;

// The array type takes a literal of exactly two characters and its NUL; a tag of another length
// does not compile.
constexpr uint16_t tag(const char (&t)[3]) { return rvcp::tag(t[0], t[1]); }

// The NUL is added as a one-character string because appending the literal "\0" would add nothing:
// a C string ends at its first NUL.
std::string withNul(const std::string& s) { return s + std::string(1, '\0'); }

template <class T>
std::string bytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Builds the text expected in the PW and PH fields. The password goes in before the SSRC, since
// the digest depends on the order of the bytes, and init(0) selects the case-folding form.
std::string digestOf(const char* password, uint32_t ssrc) {
  PasswordDigest d;
  d.init(0);
  d.addText(password);
  d.addU32(ssrc);
  return d.render();
}

class StatusClient : public testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { stop(); }
  // Leaves an unregistered client with two servers, kServerA first. The group password is empty,
  // and 0x0A630001 is 10.99.0.1. The records are cleared last, so that the counts in the tests
  // start from zero whatever the set-up calls caused.
  void start() {
    handler = std::make_unique<qntest::RecordingHost>();
    client = std::make_unique<Client>(handler.get(), kSsrc);
    client->addServer("192.0.2.1", "tavix-a");
    client->addServer("192.0.2.2", "tavix-b");
    client->identity(handler.get(), "studio", "public", "", 1, 1, kSsrc, 0);
    client->setLocalName(handler.get(), 0x0A630001, 9150);
    handler->clearRecords();
  }
  // The client was constructed with the handler's address, so it is destroyed before the handler.
  void stop() {
    client.reset();
    handler.reset();
  }
  CIpTelephonyStateHdlr* h() { return handler.get(); }
  // The timeout step as the handler runs it when the wait is used up.
  void timeoutStep() { client->onTimedout(h()); }
  // Needs at least one recorded datagram, as back() on an empty record is undefined. The result
  // refers into the handler's record, so a test that goes on sending while it still needs the
  // datagram should copy it.
  const SentDatagram& last() { return handler->datagrams.back(); }
  size_t sent() const { return handler->datagrams.size(); }
  int count(int number) const { return static_cast<int>(handler->notificationsOf(number).size()); }
  std::string lastNote(int number) const {
    const auto notes = handler->notificationsOf(number);
    return notes.empty() ? "<none>" : notes.back().dataText();
  }
  // Hands the reply to the client as raw bytes, the way a received datagram would arrive. A result
  // of 1 does not prove that the reply had an effect: a status reply with the wrong TI also gives
  // 1, so tests check the state as well.
  int feed(Datagram reply) {
    const std::vector<uint8_t> bytes = reply.build();
    return client->ProcessMessage(h(), bytes.data(), static_cast<int>(bytes.size()));
  }
  Datagram registerOk(const std::string& name, const std::string& servers = "") {
    Datagram r(Client::kRegisterOk, kSsrc);
    r.text(tag("GN"), "public").text(tag("DN"), name).text(tag("SL"), servers);
    r.u32(tag("IP"), kPublicIp).u16(tag("PT"), kPublicPort);
    return r;
  }
  // Ends in IDLE when no buddies are waiting; otherwise the reply makes the client send its peer
  // list at once, and last() is an 11007 datagram. A failed ASSERT here leaves only this helper,
  // not the test that called it.
  void registered() {
    ASSERT_EQ(0, client->onRegister(h()));
    ASSERT_EQ(1, feed(registerOk("studio")));
    ASSERT_EQ(1, client->registered);
  }
  // Lays the buddies out as three parallel tables of 32-byte rows, with "pw-" plus the group as
  // the password. strncpy fills the rest of a row with NULs, but a text of 32 characters or more
  // would leave its row without one. The tables live only for the duration of the call.
  int setBuddies(const std::vector<std::pair<std::string, std::string>>& buddies) {
    std::vector<std::array<char, 32>> names(buddies.size()), groups(buddies.size()),
        passwords(buddies.size());
    for (size_t i = 0; i < buddies.size(); ++i) {
      std::strncpy(names[i].data(), buddies[i].first.c_str(), 32);
      std::strncpy(groups[i].data(), buddies[i].second.c_str(), 32);
      std::strncpy(passwords[i].data(), ("pw-" + buddies[i].second).c_str(), 32);
    }
    // A vector keeps its rows next to each other, so its data can be passed as a plain array of
    // char[32].
    auto view = [](std::vector<std::array<char, 32>>& v) {
      return reinterpret_cast<const char(*)[32]>(v.data());
    };
    return client->setBuddyList(view(names), view(groups), view(passwords),
                                static_cast<int>(buddies.size()));
  }

  // Declared first and therefore destroyed last: the clock outlives the handler and the client.
  qntest::ManualClock clock;
  std::unique_ptr<qntest::RecordingHost> handler;
  std::unique_ptr<Client> client;
};

TEST_F(StatusClient, RegistrationCarriesTheIdentityAndItsDigests) {
  ASSERT_EQ(0, client->onRegister(h()));
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
  EXPECT_EQ(Client::kRegisterWaitUs, client->wait);
  ASSERT_EQ(1u, sent());
  const SentDatagram& d = last();
  EXPECT_EQ(11000, d.type());
  EXPECT_EQ(kServerA, d.ip);
  EXPECT_EQ(0, d.port);
  EXPECT_EQ(8u, d.field(tag("ID")).size());
  EXPECT_EQ(1u, d.u32(tag("VR")));
  // PW digests the built-in directory password, whereas PH further down digests the public group's
  // password because the identity was given an empty one. Both are mixed with the SSRC.
  EXPECT_EQ(withNul(digestOf(directoryPassword(), kSsrc)), d.field(tag("PW")));
  EXPECT_EQ(withNul("studio"), d.field(tag("DN")));
  EXPECT_EQ(withNul("public"), d.field(tag("GN")));
  EXPECT_EQ(withNul(digestOf(publicGroupPassword(), kSsrc)), d.field(tag("PH")));
  EXPECT_EQ(std::string(1, '\1'), d.field(tag("PB")));
  EXPECT_EQ(0x0A630001u, d.u32(tag("IP")));
  EXPECT_EQ(9150u, d.u16(tag("PT")));
  EXPECT_FALSE(d.has(tag("TN")));
  EXPECT_EQ(0, count(18));
}

// Only the last argument of identity differs from the set-up, where it is 0 and the registration
// has no TN field.
TEST_F(StatusClient, TakingTheNameOverAddsTn) {
  client->identity(h(), "studio", "public", "", 1, 1, kSsrc, 1);
  ASSERT_EQ(0, client->onRegister(h()));
  EXPECT_EQ(std::string(1, '\1'), last().field(tag("TN")));
}

// Names, groups and passwords are cut to 32 characters. A text that fills its field goes out
// without a NUL, so the expected strings do not use withNul, and the digest must stop at the 32nd
// character rather than look for an end.
TEST_F(StatusClient, OverlongIdentityTextsAreSentAsFullFields) {
  const std::string name(40, 'n');
  const std::string group(36, 'g');
  const std::string password(36, 'p');
  client->identity(h(), name.c_str(), group.c_str(), password.c_str(), 1, 1, kSsrc, 0);
  ASSERT_EQ(0, client->onRegister(h()));
  const SentDatagram& d = last();
  EXPECT_EQ(std::string(32, 'n'), d.field(tag("DN")));  // 32 bytes, no NUL
  EXPECT_EQ(std::string(32, 'g'), d.field(tag("GN")));
  EXPECT_EQ(withNul(digestOf(std::string(32, 'p').c_str(), kSsrc)), d.field(tag("PH")));
  // A browse with a full-length group password digests just those 32 characters.
  client->reset();
  // The reset comes first because the client is still in REGISTER_STATE, where setBrowseData
  // returns -1.
  ASSERT_EQ(0, client->setBrowseData(h(), "*", group.c_str(), password.c_str(), 0));
  EXPECT_EQ(withNul(digestOf(std::string(32, 'p').c_str(), kSsrc)), last().field(tag("PH")));
}

TEST_F(StatusClient, LogLinesShowTheClientAsAHexNumber) {
  qntest::LogCapture log;
  client->reset();
  char line[96];
  // The cast keeps only the low bits of the address that fit an unsigned: with 32 bits,
  // 0x7f1234abcd00 is shown as 34abcd00.
  std::snprintf(line, sizeof line, "CIpServComm_StatusClient(%x)::Resetting state=1",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(client.get())));
  EXPECT_TRUE(log.has(line));
}

// The refusal returns -1 and sends nothing, yet the client still enters REGISTER_STATE. That is
// what lets the next timeout try again.
TEST_F(StatusClient, RegistrationWithoutANameIsRefusedAndTriedAgain) {
  client->identity(h(), "", "public", "", 1, 1, kSsrc, 0);
  EXPECT_EQ(-1, client->onRegister(h()));
  EXPECT_TRUE(handler->datagrams.empty());
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
  const std::string n = lastNote(18);
  // The notification starts with a four-byte number, lowest byte first: ee 03 00 00 is 0x3ee, or
  // 1006. The length 21 (4 bytes and 17 characters) is given explicitly because the string would
  // otherwise end at the first NUL.
  EXPECT_EQ(std::string("\xee\x03\0\0Register required", 21), n.substr(0, 21));
  // Tried again at the next timeout; the host has been told already (the handler tells
  // it once until the registration state changes).
  timeoutStep();
  EXPECT_EQ(2, handler->countLogged("no registration without name, group and password"));
  EXPECT_EQ(1, count(18));
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
}

TEST_F(StatusClient, UnansweredRegistrationIsResentEveryFiveSecondsThenTheNextServerIsUsed) {
  ASSERT_EQ(0, client->onRegister(h()));
  for (int t = 1; t <= 7; ++t) {
    SCOPED_TRACE(t);
    clock.advance(5);
    timeoutStep();
    // onRegister sent the first datagram, so after t timeouts there are t + 1.
    ASSERT_EQ(static_cast<size_t>(t + 1), sent());
    EXPECT_EQ(11000, last().type());
    EXPECT_EQ(Client::kRegisterWaitUs, client->wait);
    // Seven datagrams went to the first server; the sixth timeout moved it to the end.
    EXPECT_EQ(t <= 6 ? kServerA : kServerB, last().ip);
  }
  ASSERT_EQ(2u, handler->directoryData().directoryServers.size());
  EXPECT_EQ("192.0.2.2", handler->directoryData().directoryServers[0].address);
  EXPECT_EQ("192.0.2.1", handler->directoryData().directoryServers[1].address);
  // Every timeout outside IDLE reports the counters.
  const std::string n = lastNote(17);
  // The size is checked before memcpy reads three 32-bit counters from the text. Eight datagrams
  // have gone out by now, one from onRegister and seven from timeouts, but the report was made
  // before the eighth, hence the 7.
  ASSERT_EQ(12u, n.size());
  uint32_t counters[3];
  std::memcpy(counters, n.data(), 12);
  EXPECT_EQ(0u, counters[0]);
  EXPECT_EQ(7u, counters[1]);
  EXPECT_EQ(7u, counters[2]);  // counted before the step's own datagram
}

TEST_F(StatusClient, RegisterOkWithTheSameNameSavesTheAddressAndAddsTheAnnouncedServers) {
  client->addServer("198.51.100.9", "");
  ASSERT_EQ(0, client->onRegister(h()));
  ASSERT_EQ(1, feed(registerOk("studio", "192.0.2.7|198.51.100.9")));
  EXPECT_EQ(1, client->registered);
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(Client::kIdleWaitUs, client->wait);
  EXPECT_TRUE(client->timer.running());
  std::vector<std::string> servers;
  for (const auto& e : handler->directoryData().directoryServers) servers.push_back(e.address);
  EXPECT_EQ((std::vector<std::string>{"192.0.2.1", "192.0.2.2", "198.51.100.9", "192.0.2.7"}),
            servers);
  EXPECT_EQ(0xCB007107u, handler->directoryData().identityList.front().publicIp);
  EXPECT_EQ(40001, handler->directoryData().identityList.front().publicPort);
  EXPECT_EQ(0, count(15));
  // The notification packs its values without padding: public address (4 bytes), public port (2),
  // server address (4) and the server's name with its NUL (8), 18 bytes in all. The expected text
  // is appended piece by piece because a struct could put padding after the port.
  const std::string n = lastNote(0);
  std::string expected;
  for (uint32_t v : {0xCB007107u}) expected.append(reinterpret_cast<const char*>(&v), 4);
  const uint16_t port = 40001;
  expected.append(reinterpret_cast<const char*>(&port), 2);
  expected.append(reinterpret_cast<const char*>(&kServerA), 4);
  expected += withNul("tavix-a");
  EXPECT_EQ(expected, n);
}

// The server may answer with a different name. The client then takes it into the stored identity
// and reports it in notification 15, in addition to the usual notification 0.
TEST_F(StatusClient, RegisterOkWithAnotherNameRenamesTheUnit) {
  ASSERT_EQ(0, client->onRegister(h()));
  ASSERT_EQ(1, feed(registerOk("studio-2")));
  EXPECT_STREQ("studio-2", handler->directoryData().identityList.front().name);
  const std::string n = lastNote(15);
  EXPECT_EQ(withNul("studio-2"), n);
  EXPECT_EQ(1, count(0));
}

TEST_F(StatusClient, ServerListTakesOnlyAddressesThatFit) {
  struct Case {
    std::string sl;
    std::vector<std::string> added;
  };
  const std::string longAddress(46, '1');
  // Covers a plain list, a server already known, empty entries, an entry of 46 characters, an
  // empty list and a list without a closing NUL. An entry that is dropped must not stop the ones
  // after it from being added.
  for (const Case& c : {Case{withNul("192.0.2.7|198.51.100.9"), {"192.0.2.7", "198.51.100.9"}},
                        Case{withNul("192.0.2.1|192.0.2.7"), {"192.0.2.7"}},
                        Case{withNul("||192.0.2.7||"), {"192.0.2.7"}},
                        Case{withNul(longAddress + "|192.0.2.7"), {"192.0.2.7"}},
                        Case{withNul(""), {}}, Case{"192.0.2.7", {"192.0.2.7"}}}) {
    SCOPED_TRACE(c.sl);
    client->clearServerList();
    client->addServer("192.0.2.1", "tavix-a");
    client->addServerList(c.sl.data(), static_cast<uint32_t>(c.sl.size()));
    std::vector<std::string> servers;
    for (size_t i = 1; i < handler->directoryData().directoryServers.size(); ++i)
      servers.push_back(handler->directoryData().directoryServers[i].address);
    EXPECT_EQ(c.added, servers);
  }
  client->clearServerList();
  client->addServer("192.0.2.1", "tavix-a");
  EXPECT_EQ(1, client->addServer("", "empty"));
  EXPECT_EQ(1, client->addServer(" 192.0.2.1 ", "spaces"));
}

// The names of a peer-list text by group: "~*+g|digest,a,b+h|digest,c".
std::vector<std::pair<std::string, std::string>> peersOf(std::string text, bool* reset) {
  *reset = text.rfind("~*", 0) == 0;
  if (*reset) text = text.substr(2);
  std::vector<std::pair<std::string, std::string>> out;
  std::string group;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(",+", at);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(at, end - at);
    // A piece is a group when the character before it is '+', and a name otherwise. In "+g1|D,a"
    // the first piece is empty, "g1|D" follows the '+' and sets the group to g1, and "a" follows a
    // comma and is stored with g1. The index is held at 0 for the first piece so that it does not
    // run below the text.
    if (!piece.empty() && text[at - (at > 0 ? 1 : 0)] == '+' && at > 0) {
      group = piece.substr(0, piece.find('|'));
    } else if (!piece.empty()) {
      out.push_back({piece, group});
    }
    at = end + 1;
  }
  return out;
}

// Checks the helper peersOf on a text written by hand, since the tests below rely on it to read
// what the client sends.
TEST_F(StatusClient, PeerListTextHoldsGroupsDigestsAndNames) {
  bool reset = false;
  const auto peers = peersOf("~*+g1|ABCDEFGHIJ,a,b+g2|KLMNOPQRST,c", &reset);
  EXPECT_TRUE(reset);
  EXPECT_EQ(
      (std::vector<std::pair<std::string, std::string>>{{"a", "g1"}, {"b", "g1"}, {"c", "g2"}}),
      peers);
}

TEST_F(StatusClient, BuddyUpdateLongerThanOneTextSendsEveryBuddyOnce) {
  std::vector<std::pair<std::string, std::string>> buddies;
  for (int i = 0; i < 90; ++i) {
    // Each name has 31 characters, 10 from the format and 21 of x, the longest that fits 32 bytes
    // with its NUL. With a comma each, 90 names need 2880 bytes, more than two texts of 1400 can
    // hold, so at least three are expected.
    char name[32];
    std::snprintf(name, sizeof name, "buddy-%03d-%s", i, std::string(21, 'x').c_str());
    buddies.push_back({name, i < 45 ? "studio-network-one" : "remote-studio-two"});
  }
  ASSERT_EQ(0, setBuddies(buddies));
  registered();
  std::vector<std::pair<std::string, std::string>> seen;
  uint32_t ti = 0;
  int texts = 0;
  // Each acknowledgement makes the client send the next part, and once no names are left it sends
  // an 11008 datagram, which ends the loop. All parts carry the TI of the first, and only the
  // first has the reset mark.
  while (last().type() == 11007) {
    SCOPED_TRACE(texts);
    // A copy, because feeding the acknowledgement below records another datagram.
    const SentDatagram d = last();
    ASSERT_LE(d.field(tag("PL")).size(), 1400u);
    EXPECT_EQ('\0', d.field(tag("PL")).back());
    if (texts == 0) ti = d.u32(tag("TI"));
    EXPECT_EQ(ti, d.u32(tag("TI")));
    bool reset = false;
    for (const auto& p : peersOf(d.text(tag("PL")), &reset)) seen.push_back(p);
    EXPECT_EQ(texts == 0, reset);
    ++texts;
    // Stops the test if the client keeps sending parts without end.
    ASSERT_LT(texts, 10);
    ASSERT_EQ(1, feed(Datagram(Client::kUpdatePeersOk, kSsrc).u32(tag("TI"), ti)));
  }
  EXPECT_GE(texts, 3);
  EXPECT_EQ(buddies, seen);
  EXPECT_EQ(11008, last().type());
  EXPECT_EQ(Client::DEVICE_STATUS_STATE, client->state);
}

// A repeated name and group refuses the whole update: the first entry is not kept either.
TEST_F(StatusClient, DuplicateBuddyEmptiesTheList) {
  EXPECT_EQ(-1, setBuddies({{"unitA", "studio"}, {"unitA", "studio"}}));
  EXPECT_TRUE(handler->directoryData().buddyList.empty());
}

// The text before the colon says what was refused. With code 1002 it names one buddy and its
// group, so unitA@studio goes; with 1004 it names a group, so unitC goes with "remote". The
// shortened list is then sent without waiting for a timeout. Code 7 removes nothing and puts the
// client in IDLE.
TEST_F(StatusClient, RefusedPeersAndGroupsLeaveTheListAndItIsSentAgain) {
  struct Case {
    uint16_t code;
    std::string ms;
    std::vector<std::string> left;  // name@group of the buddies left
    bool resent;
  };
  for (const Case& c :
       {Case{1002, "unitA@studio:not allowed", {"unitB@studio", "unitC@remote"}, true},
        Case{1000, "stu:no such group", {"unitB@studio", "unitC@remote"}, true},
        Case{1004, "remote:wrong password", {"unitA@studio", "unitB@studio"}, true},
        Case{7, "something else", {"unitA@studio", "unitB@studio", "unitC@remote"}, false}}) {
    SCOPED_TRACE(c.code);
    SetUp();
    setBuddies({{"unitA", "studio"}, {"unitB", "studio"}, {"unitC", "remote"}});
    registered();
    ASSERT_EQ(11007, last().type());
    const size_t before = sent();
    ASSERT_EQ(1, feed(Datagram(Client::kUpdatePeersError, kSsrc)
                          .u32(tag("TI"), last().u32(tag("TI")))
                          .u16(tag("RC"), c.code)
                          .text(tag("MS"), c.ms)));
    std::vector<std::string> left;
    for (const auto& b : handler->directoryData().buddyList)
      left.push_back(std::string(b.name) + "@" + b.group);
    EXPECT_EQ(c.left, left);
    if (c.resent) {
      ASSERT_EQ(before + 1, sent());
      EXPECT_EQ(11007, last().type());
      bool reset = false;
      EXPECT_EQ(c.left.size(), peersOf(last().text(tag("PL")), &reset).size());
      EXPECT_EQ(Client::UPDATE_PEERS_STATE, client->state);
    } else {
      EXPECT_EQ(before, sent());
      EXPECT_EQ(Client::IDLE, client->state);
    }
    // The framework calls TearDown once more after the test body; by then both pointers are null
    // and resetting them does nothing.
    TearDown();
  }
}

TEST_F(StatusClient, StatusReplyOfAnotherTransactionIsIgnored) {
  setBuddies({{"unitA", "studio"}, {"unitB", "studio"}});
  registered();
  const uint32_t ti = last().u32(tag("TI"));
  ASSERT_EQ(1, feed(Datagram(Client::kUpdatePeersOk, kSsrc).u32(tag("TI"), ti)));
  ASSERT_EQ(11008, last().type());
  // One status byte for each buddy, in the order of the list: 2 for unitA and 1 for unitB.
  const std::string statuses("\x02\x01", 2);
  // The reply is well formed except for its TI, one higher than that of the exchange. It must
  // change neither the state nor a status nor cause a report; the same reply with the right TI
  // then does all three.
  ASSERT_EQ(1, feed(Datagram(Client::kDeviceStatus, kSsrc)
                        .u32(tag("TI"), ti + 1)
                        .u16(tag("N_"), 2)
                        .u16(tag("MX"), 20)
                        .bytes(tag("SL"), statuses + '\0')));
  EXPECT_EQ(Client::DEVICE_STATUS_STATE, client->state);
  EXPECT_EQ(0, handler->directoryData().buddyList.front().status);
  EXPECT_EQ(0, count(8));
  ASSERT_EQ(1, feed(Datagram(Client::kDeviceStatus, kSsrc)
                        .u32(tag("TI"), ti)
                        .u16(tag("N_"), 2)
                        .u16(tag("MX"), 20)
                        .bytes(tag("SL"), statuses + '\0')));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(2, handler->directoryData().buddyList.front().status);
  EXPECT_EQ(1, std::next(handler->directoryData().buddyList.begin())->status);
  const std::string n = lastNote(8);
  EXPECT_EQ(
      withNul("unitA") + withNul("studio") + "\x02" + withNul("unitB") + withNul("studio") + "\x01",
      n);
}

// Names "dev-00" ... of a page as the server lists them.
std::string deviceList(int first, int n) {
  // The text is "#", the names joined with "&", and a NUL: two names from 40 give
  // "#dev-40&dev-41".
  std::string text = "#";
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "dev-%02d", first + i);
    text += std::string(name) + (i + 1 < n ? "&" : "");
  }
  return withNul(text);
}

// Adds the server's side of a browse. For each page the client asks for the names, sends them as a
// peer list and then asks for their statuses, so page() has to answer three datagrams in that
// order. The status reply carries the TI of the peer list, and after it the client either asks for
// the next page or goes to IDLE.
class Browse : public StatusClient {
 protected:
  // Answers one page: the device list, the peer list and the statuses.
  void page(uint32_t index, int names) {
    ASSERT_EQ(11006, last().type());
    EXPECT_EQ(index, last().u32(tag("IX")));
    EXPECT_EQ(withNul("*"), last().field(tag("DW")));
    EXPECT_EQ(withNul("studio"), last().field(tag("GN")));
    EXPECT_EQ(withNul(digestOf("studio-pw", kSsrc)), last().field(tag("PH")));
    ASSERT_EQ(1, feed(Datagram(Client::kDeviceListReply, kSsrc)
                          .u32(tag("IX"), index)
                          .u32(tag("TR"), static_cast<uint32_t>(names))
                          .u32(tag("MR"), 20)
                          .bytes(tag("DL"), deviceList(static_cast<int>(index) * 20, names))));
    ASSERT_EQ(11007, last().type());
    const uint32_t ti = last().u32(tag("TI"));
    bool reset = false;
    EXPECT_EQ(static_cast<size_t>(names), peersOf(last().text(tag("PL")), &reset).size());
    ASSERT_EQ(1, feed(Datagram(Client::kUpdatePeersOk, kSsrc).u32(tag("TI"), ti)));
    ASSERT_EQ(11008, last().type());
    ASSERT_EQ(1,
              feed(Datagram(Client::kDeviceStatus, kSsrc)
                       .u32(tag("TI"), ti)
                       .u16(tag("N_"), 0)
                       .u16(tag("MX"), 20)
                       .bytes(tag("SL"), std::string(static_cast<size_t>(names), '\x02') + '\0')));
  }
};

// A page of 20 names is full and leads to a request for the next; page 2 has only 7 and ends the
// browse. Each page gives its own notification 10, which makes three.
TEST_F(Browse, AllPagesWhileThePagesAreFull) {
  registered();
  ASSERT_EQ(0, client->setBrowseData(h(), "*", "studio", "studio-pw", Client::kAllPages));
  page(0, 20);
  page(1, 20);
  page(2, 7);
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(3, count(10));
  EXPECT_EQ(11008, last().type());
  // The last page's report lists its seven devices, each with its status.
  const std::string n = lastNote(10);
  EXPECT_EQ(0u, n.find(withNul("dev-40") + withNul("studio") + "\x02"));
}

// Asking for page 3 sends that index at once. The page is full, yet no further page is requested,
// because a single page was asked for.
TEST_F(Browse, OnePage) {
  registered();
  ASSERT_EQ(0, client->setBrowseData(h(), "*", "studio", "studio-pw", 3));
  page(3, 20);
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(1, count(10));
  EXPECT_EQ(11008, last().type());
}

// A browse is turned away while the registration waits for its reply, and that registration stays
// in progress.
TEST_F(Browse, RefusedWhileBusy) {
  ASSERT_EQ(0, client->onRegister(h()));
  EXPECT_EQ(-1, client->setBrowseData(h(), "*", "studio", "studio-pw", 0));
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
}

// At 14 seconds the timeout step must send nothing; one second later it reaches 15 and sends the
// status.
TEST_F(StatusClient, StatusKeepAliveEveryFifteenSeconds) {
  registered();
  const size_t before = sent();
  clock.advance(14);
  timeoutStep();
  EXPECT_EQ(before, sent());
  clock.advance(1);
  timeoutStep();
  ASSERT_EQ(before + 1, sent());
  EXPECT_EQ(11008, last().type());
  EXPECT_EQ(std::string(1, '\1'), last().field(tag("ST")));
  EXPECT_EQ(Client::DEVICE_STATUS_STATE, client->state);
}

TEST_F(StatusClient, UnansweredStatusIsRepeatedThenTheUnitRegistersAgain) {
  registered();
  clock.advance(15);
  timeoutStep();
  ASSERT_EQ(11008, last().type());
  // The clock stands still here, as the repeats are counted by timeout steps. Each one adds
  // kRepeatStepUs to the wait, up to five steps. The sixth timeout gives up on the status, reports
  // notification 43 and starts a new registration.
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    timeoutStep();
    EXPECT_EQ(11008, last().type());
    EXPECT_EQ(Client::kReplyWaitUs + Client::kRepeatStepUs * r, client->wait);
  }
  timeoutStep();
  EXPECT_EQ(11000, last().type());
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
  EXPECT_EQ(1, count(43));
}

TEST_F(StatusClient, RegistrationInfoForTheShell) {
  registered();
  client->getRegInfo(h());
  const std::string n = lastNote(35);
  // Three texts with their NULs come first, the third empty here, then 16 bytes of numbers without
  // padding: 4 and 2 for the public address and port, 4 and 2 for the local ones, and 4 for the
  // SSRC.
  std::string expected = withNul("studio") + withNul("public") + std::string(1, '\0');
  auto put = [&](const void* v, size_t size) {
    expected.append(static_cast<const char*>(v), size);
  };
  const uint32_t publicIp = 0xCB007107, localIp = 0x0A630001, ssrc = kSsrc;
  const uint16_t publicPort = 40001, localPort = 9150;
  put(&publicIp, 4);
  put(&publicPort, 2);
  put(&localIp, 4);
  put(&localPort, 2);
  put(&ssrc, 4);
  EXPECT_EQ(expected, n);
}

}  // namespace

namespace {

// setBuddies succeeds during a registration but only stores the list, leaving the state alone. The
// registration reply then starts the update, whose text has the reset mark.
TEST_F(StatusClient, BuddiesGivenWhileTheRegistrationIsPendingGoOutWithItsReply) {
  ASSERT_EQ(0, client->onRegister(h()));
  ASSERT_EQ(0, setBuddies({{"unitA", "studio"}, {"unitB", "studio"}}));
  EXPECT_EQ(Client::REGISTER_STATE, client->state);
  ASSERT_EQ(1, feed(registerOk("studio")));
  ASSERT_EQ(11007, last().type());
  bool reset = false;
  EXPECT_EQ(
      (std::vector<std::pair<std::string, std::string>>{{"unitA", "studio"}, {"unitB", "studio"}}),
      peersOf(last().text(tag("PL")), &reset));
  EXPECT_TRUE(reset);
}

// A new list given while a status reply is awaited drops that exchange and puts the client in
// IDLE. At the next 15-second tick the list goes out in place of the usual status datagram.
TEST_F(StatusClient, BuddiesGivenDuringAnExchangeGoOutAtTheNextStatusTick) {
  registered();
  clock.advance(15);
  timeoutStep();
  ASSERT_EQ(11008, last().type());
  ASSERT_EQ(0, setBuddies({{"unitA", "studio"}}));
  EXPECT_EQ(Client::IDLE, client->state);
  clock.advance(15);
  timeoutStep();
  ASSERT_EQ(11007, last().type());
  bool reset = false;
  EXPECT_EQ(1u, peersOf(last().text(tag("PL")), &reset).size());
}

// The names take about 2500 bytes, more than one text of 1400, so the first acknowledgement brings
// out a second part without the reset mark. When that part goes unanswered, the same text must be
// repeated with the same TI: moving on would lose its names, and starting over would repeat the
// first part. The wait grows by one step.
TEST_F(StatusClient, LostContinuationTextIsSentAgainAsItWas) {
  std::vector<std::pair<std::string, std::string>> buddies;
  for (int i = 0; i < 90; ++i)
    buddies.push_back({"unit-" + std::to_string(i) + std::string(20, 'y'), "studio-network"});
  ASSERT_EQ(0, setBuddies(buddies));
  registered();
  const uint32_t ti = last().u32(tag("TI"));
  ASSERT_EQ(1, feed(Datagram(Client::kUpdatePeersOk, kSsrc).u32(tag("TI"), ti)));
  const std::string second = last().field(tag("PL"));
  ASSERT_NE('~', second[0]);
  timeoutStep();
  EXPECT_EQ(second, last().field(tag("PL")));
  EXPECT_EQ(ti, last().u32(tag("TI")));
  EXPECT_EQ(Client::kReplyWaitUs + Client::kRepeatStepUs, client->wait);
}

}  // namespace
