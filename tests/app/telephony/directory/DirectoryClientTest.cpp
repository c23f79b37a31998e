// The directory-client base and the shared directory data: construction and the own
// identity, the peer and request lists, the device-list names, the peer-list text and
// its size limit, the peer-list reports to the host, the conventions of directory
// datagrams (texts, digests, sending, reply checks, error reports, unknown types) and
// the handler's creation of the clients and its SSRC draws.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/common/PublicGroup.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/directory/CIpServComm_Client.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/DirectoryPassword.h"
#include "app/telephony/directory/HardwareId.h"
#include "app/telephony/directory/PasswordDigest.h"
#include "app/telephony/directory/SsrcSource.h"
#include "tests/app/telephony/DirectoryTestHandler.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/LogCapture.h"

namespace {

using qntest::DirectoryTestHandler;

// The base is never used on its own; a bare client of it serves the tests.
class BaseClient : public CIpServComm_Client {
 public:
  using CIpServComm_Client::CIpServComm_Client;
  using CIpServComm_Client::peerReport;
};

// Builds a peer record with the four fields these tests vary; the rest keep what CIpClientData's
// construction gives them. The password and the status have defaults because most callers care
// about the name and the group alone.
CIpClientData peer(const char* name, const char* group, const char* password = "pw",
                   uint8_t status = 1) {
  CIpClientData record;
  // copyField gets the size of the target field, so a name longer than the field is cut rather
  // than written past its end.
  copyField(record.name, sizeof record.name, name);
  copyField(record.group, sizeof record.group, group);
  copyField(record.grp_pwd, sizeof record.grp_pwd, password);
  record.status = status;
  return record;
}

// The digest itself is checked against python3 in its own test.
std::string digestOf(const char* password, uint32_t ssrc) {
  return CIpServComm_Client::digestText(password, ssrc);
}

// Reads a fixed-size text field that may fill its whole width without a NUL. strnlen stops at the
// first NUL or at the size, so a 32-character name comes back whole. The wider password fields
// need their own size, which is why callers pass 64 for them.
std::string field(const char* text, int size = CIpClientData::kNameSize) {
  return std::string(text, strnlen(text, size));
}

// googletest makes a new fixture object for each test, so each test starts with its own handler
// and directory data, and no peer, server or notification carries over from another test.
class DirectoryClient : public testing::Test {
 protected:
  DirectoryTestHandler handler;
};

TEST_F(DirectoryClient, ConstructionMakesTheDefaultIdentityAndThePublicGroupEntry) {
  // The capture has to exist before the client does, because the password check at the end is
  // about the lines that construction logs.
  qntest::LogCapture log;
  BaseClient client(&handler, 0xA1B2C3D4u);
  EXPECT_EQ(0xA1B2C3D4u, handler.directoryData().directorySsrc);
  ASSERT_EQ(1u, handler.directoryData().identityList.size());
  const CIpClientData& own = handler.directoryData().identityList.front();
  EXPECT_EQ(0xA1B2C3D4u, own.ssrc);
  EXPECT_EQ(9150, own.publicPort);
  EXPECT_EQ("public", field(own.group));
  EXPECT_EQ(std::string(directoryPassword()), field(own.server_pwd, 64));
  // Construction puts one entry in the request list, so tests that count groups later start from
  // one and not from zero.
  ASSERT_EQ(1u, client.requestList.size());
  EXPECT_EQ("public", field(client.requestList[0].name));
  EXPECT_EQ(std::string(publicGroupPassword()), field(client.requestList[0].password, 64));
  EXPECT_EQ("", field(client.requestList[0].adminPassword, 64));
  EXPECT_EQ(-1, client.wait);
  EXPECT_EQ(0, client.repeat);
  EXPECT_EQ(5, client.maxRepeats);
  EXPECT_EQ(CIpServComm_Client::IDLE, client.state);
  EXPECT_EQ(1, client.allPages);
  EXPECT_EQ(0u, client.timeoutCount);
  EXPECT_EQ(0u, client.sentCount);
  EXPECT_TRUE(client.contactRecords.empty());

  // A second client keeps the identity and takes its SSRC.
  handler.directoryData().identityList.front().localPort = 9151;
  // The identity list already holds a record here, so construction adds no second one. The changed
  // port 9151 surviving shows that the record was kept and that just its SSRC was replaced.
  BaseClient second(&handler, 0x0BADF00Du);
  ASSERT_EQ(1u, handler.directoryData().identityList.size());
  EXPECT_EQ(9151, handler.directoryData().identityList.front().localPort);
  EXPECT_EQ(0x0BADF00Du, handler.directoryData().identityList.front().ssrc);

  const auto lines = log.lines();
  // Without this check the loop below would pass on an empty log and prove nothing about the
  // passwords.
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(std::string::npos, line.find(directoryPassword())) << line;
    EXPECT_EQ(std::string::npos, line.find(publicGroupPassword())) << line;
  }
}

// identity() writes into the front record of the shared identity list. It sets name, group,
// password, hardware id, status, publish and steal, leaves the addresses and the NAT type alone,
// and puts the client's own progress fields back to their starting values.
TEST_F(DirectoryClient, IdentityReplacesTheFirstRecordAndKeepsItsOtherFields) {
  BaseClient client(&handler, 1);
  CIpClientData& first = handler.directoryData().identityList.front();
  first.localIp = 0x0A000002;
  first.localPort = 9151;
  first.natType = 4;
  handler.directoryData().identityList.push_back(peer("second", "g"));
  // These values differ from the ones construction gives, so the checks after identity() can tell
  // a real reset from fields that were never touched.
  client.wait = 777;
  client.state = 99;
  client.repeat = 3;
  client.listIndex = 4;

  qntest::LogCapture log;
  const std::string longName(40, 'n');
  // The numbers after the password are status 3, publish 0, the directory SSRC 0x55 and steal 1.
  // Each differs from its neighbours, so an exchanged pair of arguments would show in the checks
  // below.
  EXPECT_EQ(1, client.identity(&handler, longName.c_str(), "studio", "secret-7", 3, 0, 0x55, 1));
  ASSERT_EQ(2u, handler.directoryData().identityList.size());
  const CIpClientData& own = handler.directoryData().identityList.front();
  // The name is 40 characters long and the field holds 32, so the copy leaves no room for a
  // terminator. A string comparison would read on into the next field; memcmp over exactly 32
  // bytes does not.
  EXPECT_EQ(0, std::memcmp(own.name, longName.data(), 32));  // 32 characters, no NUL
  EXPECT_EQ("studio", field(own.group));
  EXPECT_EQ("secret-7", field(own.grp_pwd));
  EXPECT_EQ(hardwareId(), own.id);
  EXPECT_EQ(3, own.status);
  EXPECT_EQ(0, own.publish);
  EXPECT_EQ(1, own.steal);
  EXPECT_EQ(0x0A000002u, own.localIp);
  EXPECT_EQ(9151, own.localPort);
  EXPECT_EQ(4u, own.natType);
  EXPECT_EQ(1u, own.ssrc);  // the identity's SSRC stays
  EXPECT_EQ(std::string(directoryPassword()), field(own.server_pwd, 64));
  EXPECT_EQ("second", field(handler.directoryData().identityList.back().name));
  // The shared directory SSRC takes the new value while the record's own ssrc stays at 1, so after
  // identity() the two can differ. Code that needs one must not read the other in its place.
  EXPECT_EQ(0x55u, handler.directoryData().directorySsrc);
  EXPECT_EQ(-1, client.wait);
  EXPECT_EQ(0, client.repeat);
  EXPECT_EQ(0u, client.listIndex);
  EXPECT_EQ(CIpServComm_Client::IDLE, client.state);

  // Group and password keep 32 characters each, the full field without NUL.
  const std::string longGroup(36, 'g');
  client.identity(&handler, "unit", longGroup.c_str(), longGroup.c_str(), 1, 1, 0x55, 0);
  EXPECT_EQ(std::string(32, 'g'), field(handler.directoryData().identityList.front().group));
  EXPECT_EQ(std::string(32, 'g'), field(handler.directoryData().identityList.front().grp_pwd));

  // An empty group registers in the public group with its password.
  client.identity(&handler, "unit", "", "", 1, 1, 0x55, 0);
  EXPECT_EQ("public", field(handler.directoryData().identityList.front().group));
  EXPECT_EQ(std::string(publicGroupPassword()),
            field(handler.directoryData().identityList.front().grp_pwd));
  EXPECT_EQ("unit", field(handler.directoryData().identityList.front().name));

  // The object is printed as a pointer; no password appears.
  char self[96];
  // The log line carries the object's address cast to unsigned, so on a 64-bit platform just its
  // low 32 bits appear. The expected text has to be built with the same cast to match.
  std::snprintf(self, sizeof self, "CIpServComm_Client(%x)::identity: name=unit,group=public",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&client)));
  EXPECT_TRUE(log.has(self));
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(std::string::npos, line.find("secret-7")) << line;
    EXPECT_EQ(std::string::npos, line.find(publicGroupPassword())) << line;
  }
}

// serverAddress() turns the dotted text of the front server record into a number at the time of
// the call, so later changes to the list take effect without any notice to the client.
TEST_F(DirectoryClient, ServerAddressIsTheFirstServerInHostOrder) {
  BaseClient client(&handler, 1);
  EXPECT_EQ(0u, client.serverAddress());
  handler.directoryData().directoryServers.push_back({"192.0.2.7", "dir1.example"});
  handler.directoryData().directoryServers.push_back({"198.51.100.9", ""});
  EXPECT_EQ(0xC0000207u, client.serverAddress());
  handler.directoryData().directoryServers.front().address = "not an address";
  // Text that does not parse gives 0, the same value as an empty list. The second record holds a
  // valid address, yet it is not tried in place of the first.
  EXPECT_EQ(0u, client.serverAddress());
}

TEST_F(DirectoryClient, OwnNatTypeAndIdentityRemoval) {
  BaseClient client(&handler, 1);
  client.setOwnNatType(5);
  // The NAT type goes straight into the front record of the shared list, so other users of the
  // directory data see it at once.
  EXPECT_EQ(5u, handler.directoryData().identityList.front().natType);
  CIpClientData other = peer("other", "g");
  other.publicIp = 0x01020304;
  other.publicPort = 7;
  handler.directoryData().identityList.push_back(other);
  CIpClientData probe = other;
  probe.publicPort = 8;
  // The probe equals the stored record except for its public port, 8 instead of 7. That difference
  // alone is enough to keep the record, so removal does not go by name or address alone.
  client.removeIdentity(probe);  // another port: stays
  EXPECT_EQ(2u, handler.directoryData().identityList.size());
  client.removeIdentity(other);
  ASSERT_EQ(1u, handler.directoryData().identityList.size());
  EXPECT_EQ(5u, handler.directoryData().identityList.front().natType);
}

// A peer counts as a duplicate when both name and group match, while a group is compared by its
// name. The refusal is reported as -1 and leaves the list as it was.
TEST_F(DirectoryClient, PeersAndGroupsRefuseDuplicates) {
  BaseClient client(&handler, 1);
  EXPECT_EQ(0, client.addPeer(peer("unitA", "studio")));
  // The different password does not make this a new peer; the entry added first stays.
  EXPECT_EQ(-1, client.addPeer(peer("unitA", "studio", "other")));
  EXPECT_EQ(0, client.addPeer(peer("unitA", "studio2")));
  EXPECT_EQ(0, client.addPeer(peer("unitB", "studio")));
  EXPECT_EQ(3u, handler.directoryData().buddyList.size());

  qntest::LogCapture log;
  EXPECT_EQ(0, client.addGroup(GroupRequestRecord::make("studio", "p", "a")));
  EXPECT_TRUE(log.has("CommClient: Fill to list studio"));
  // Refused only for a name that is there already: a name that begins another is a
  // group of its own.
  EXPECT_EQ(-1, client.addGroup(GroupRequestRecord::make("studio", "q", "b")));
  // The public group was put in the list by construction, so adding it again is refused like any
  // other duplicate.
  EXPECT_EQ(-1, client.addGroup(GroupRequestRecord::make("public", "q", "b")));
  EXPECT_EQ(0, client.addGroup(GroupRequestRecord::make("pub", "p", "a")));
  EXPECT_EQ(0, client.addGroup(GroupRequestRecord::make("studios", "p", "a")));
  // The four are public from construction, then studio, pub and studios; the two refused calls
  // added nothing.
  EXPECT_EQ(4u, client.requestList.size());
}

// The two removals match differently: removePeer needs the full name and group, while
// removeGroupPeer accepts a beginning of the group name and takes out one peer per call.
TEST_F(DirectoryClient, RemovingPeersByNameAndByGroupBeginning) {
  BaseClient client(&handler, 1);
  for (const char* name : {"a", "b", "c"}) client.addPeer(peer(name, "studio"));
  client.addPeer(peer("d", "remote"));
  qntest::LogCapture log;
  client.removePeer("b", "remote");  // no such peer
  EXPECT_EQ(4u, handler.directoryData().buddyList.size());
  client.removePeer("b", "studio");
  // The number in the line equals the peers left after the removal: four were added and b is gone.
  EXPECT_TRUE(log.has("Removing name b (3)"));
  EXPECT_EQ(3u, handler.directoryData().buddyList.size());
  // The beginning "stu" fits the group of both a and c, but just the first match, a, is removed. A
  // caller that wants to clear a whole group has to call again until no peer of it is left.
  client.removeGroupPeer("stu");
  EXPECT_TRUE(log.has("Removing name a for group studio"));
  ASSERT_EQ(2u, handler.directoryData().buddyList.size());
  EXPECT_EQ("c", field(handler.directoryData().buddyList.front().name));
  client.removeGroupPeer("remote");
  EXPECT_EQ(1u, handler.directoryData().buddyList.size());
}

// saveContact() takes the contact by reference and changes it: when a buddy of the same name
// exists, the buddy's password is written into the caller's record before that record is stored in
// the contact list and over the buddy's entry.
TEST_F(DirectoryClient, SaveContactTakesTheBuddysPasswordAndSkipsKnownAddresses) {
  BaseClient client(&handler, 1);
  // The buddy's group "stud" is not the contact's "studio", and still the buddy is found and its
  // password used.
  handler.directoryData().buddyList.push_back(peer("unitA", "stud", "buddy-pw", 4));
  CIpClientData contact = peer("unitA", "studio", "", 2);
  contact.publicIp = 0xC0000201;
  contact.publicPort = 5004;
  EXPECT_EQ(0, client.saveContact(contact));
  EXPECT_EQ("buddy-pw", field(contact.grp_pwd));
  ASSERT_EQ(1u, client.contactRecords.size());
  EXPECT_EQ("buddy-pw", field(client.contactRecords.front().grp_pwd));
  // The buddy's entry is overwritten with the whole record.
  EXPECT_EQ("studio", field(handler.directoryData().buddyList.front().group));
  // The status went from the buddy's 4 to the contact's 2. Whatever the contact carries replaces
  // what the buddy entry held, apart from the password, which went the other way.
  EXPECT_EQ(2, handler.directoryData().buddyList.front().status);

  CIpClientData second = peer("unitB", "remote", "x");
  second.publicIp = 0xC0000202;
  second.publicPort = 5004;
  client.saveContact(second);
  ASSERT_EQ(2u, client.contactRecords.size());
  EXPECT_EQ("unitB", field(client.contactRecords.front().name));  // at the front
  EXPECT_EQ("x", field(second.grp_pwd));                          // no buddy of that name

  CIpClientData again = second;
  copyField(again.name, sizeof again.name, "unitC");
  // The new name does not matter here: known contacts are recognised by public address and port
  // together, so unitC at unitB's endpoint adds no record.
  client.saveContact(again);  // same public address and port: not added
  EXPECT_EQ(2u, client.contactRecords.size());
}

// nextListName() hands out one name per call from listText. The caller owns position and length,
// must start position at 0 and must pass the same variables back each time; nullptr ends the walk.
TEST_F(DirectoryClient, DeviceListNames) {
  BaseClient client(&handler, 1);
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"#alpha&beta&gamma", {"alpha", "beta", "gamma"}},
                        Case{"alpha&beta", {"lpha", "beta"}},  // the first character is skipped
                        Case{"&one#two&", {"one", "two"}}, Case{"", {}}}) {
    // Both '&' and '#' separate names, so "&one#two&" gives one and two. The separator at the end
    // yields no empty third name, and an empty text gives nullptr on the first call.
    SCOPED_TRACE(c.text);
    // The same buffer serves each case, so the remains of a longer earlier list are cleared before
    // the shorter one is copied in.
    std::memset(client.listText, 0, sizeof client.listText);
    std::strcpy(client.listText, c.text);
    std::vector<std::string> got;
    int position = 0;
    int length = 0;
    while (const char* name = client.nextListName(position, length)) got.emplace_back(name, length);
    // The names lie inside listText and are not ended by a NUL of their own. This is why they were
    // copied with the length; reading to the next NUL would take in the names behind.
    EXPECT_EQ(c.names, got);
  }
  // A list that fills the whole buffer without an end: the last name stops at its end.
  std::memset(client.listText, 'x', sizeof client.listText);
  // With the first character skipped, the name covers all the rest of the buffer, which is its
  // size less one. The walk has to stop by the buffer's size because there is no NUL to find.
  client.listText[0] = '#';
  int position = 0;
  int length = 0;
  const char* name = client.nextListName(position, length);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(CIpServComm_Client::kListTextSize - 1, length);
  EXPECT_EQ(nullptr, client.nextListName(position, length));
}

// The text is a run of groups, each "+group|digest" followed by ",name" for its peers. A new
// header appears when the group changes from one peer to the next, so a and b share one header and
// c gets its own.
TEST_F(DirectoryClient, PeerListTextWithGroupsAndAPeerWithoutGroup) {
  BaseClient client(&handler, 0x12345678u);
  client.addPeer(peer("a", "g1", "pw-one"));
  client.addPeer(peer("b", "g1", "pw-one"));
  client.addPeer(peer("c", "g2", "pw-two"));
  client.addPeer(peer("d", ""));
  // The cursor says where the text starts in the buddy list and has to be set before building.
  // startPeerList() then writes the two-character mark "~*", and buildPeerList() appends behind
  // it.
  client.cursor = handler.directoryData().buddyList.begin();
  client.startPeerList();
  EXPECT_EQ(2u, client.listTextLength);
  const int length = client.buildPeerList(client.listText, 10);
  const std::string expected = "~*+g1|" + digestOf("pw-one", 0x12345678u) + ",a,b+g2|" +
                               digestOf("pw-two", 0x12345678u) + ",c";
  EXPECT_EQ(expected, std::string(client.listText));
  EXPECT_EQ(static_cast<int>(expected.size()), length);
  EXPECT_EQ(expected.size(), client.listTextLength);
  EXPECT_TRUE(client.cursor == handler.directoryData().buddyList.end());
  // While cursor moves on to the first peer not yet sent, startCursor keeps the place where this
  // text began.
  EXPECT_TRUE(client.startCursor == handler.directoryData().buddyList.begin());

  // A limit counts the peers sent; ungrouped ones are passed over, also at the end.
  handler.directoryData().buddyList.push_front(peer("e", ""));
  std::memset(client.listText, 0, sizeof client.listText);
  client.cursor = handler.directoryData().buddyList.begin();
  // The list is now e, a, b, c, d, with e and d ungrouped. The limit of 3 is used up by a, b and
  // c; e did not count, and the cursor still moves past d to the end of the list.
  client.buildPeerList(client.listText, 3);
  // startPeerList() was not called this time, so the text lacks the two mark characters at its
  // front; the rest is the same as before.
  EXPECT_EQ(expected.substr(2), std::string(client.listText));
  EXPECT_TRUE(client.cursor == handler.directoryData().buddyList.end());
  handler.directoryData().buddyList.pop_front();

  // Without the reset mark; a limit of two entries stops after b.
  std::memset(client.listText, 0, sizeof client.listText);
  client.cursor = handler.directoryData().buddyList.begin();
  client.buildPeerList(client.listText, 2);
  EXPECT_EQ("+g1|" + digestOf("pw-one", 0x12345678u) + ",a,b", std::string(client.listText));
  // The cursor rests on c, the first peer left out, so the next call can go on from there.
  EXPECT_EQ("c", field(client.cursor->name));
}

// The size limit can end a text before the peer count does. The cursor then has to stay on the
// first peer left out, or a peer would be lost or sent twice.
TEST_F(DirectoryClient, PeerListTextStaysWithin1399Bytes) {
  BaseClient client(&handler, 7);
  // 60 peers of 31-character names: far more than one text holds.
  for (int i = 0; i < 60; ++i) {
    char name[32];
    // "peer-", two digits and "-" are 8 characters, and 23 more make 31. With its comma a name
    // takes 32 bytes in the list text, which keeps the sums below simple.
    std::snprintf(name, sizeof name, "peer-%02d-%s", i, std::string(23, 'x').c_str());
    client.addPeer(peer(name, "studio"));
  }
  client.cursor = handler.directoryData().buddyList.begin();
  client.startPeerList();
  const int first = client.buildPeerList(client.listText, 60);
  EXPECT_LE(first, CIpServComm_Client::kMaxPeerListText);
  EXPECT_EQ(first, static_cast<int>(std::strlen(client.listText)));
  // Every name that went in is whole; the next name would not have fitted.
  const size_t header = std::string("~*+studio|").size() + 10 + 1;
  // With a limit of 1399 bytes, 43 names fit: 20 + 43 * 32 = 1396, and one more would make 1428.
  // From 1396 this line gets back (1396 - 21 + 1) / 32 = 43.
  const int taken = static_cast<int>((first - header + 1) / 32);
  // The division above rounds down, so a name cut in the middle would go unnoticed there.
  // Computing the length back from the whole names catches it.
  EXPECT_EQ(header + taken * 32 - 1, static_cast<size_t>(first));
  EXPECT_GT(first + 32, CIpServComm_Client::kMaxPeerListText);
  ASSERT_TRUE(client.cursor != handler.directoryData().buddyList.end());
  EXPECT_EQ(0, std::strncmp(client.cursor->name, "peer-", 5));
  char next[16];
  std::snprintf(next, sizeof next, "peer-%02d", taken);
  // The peers are numbered from 0, so after 43 names the next one is peer-43. Seven characters
  // cover the word, the dash and the two digits.
  EXPECT_EQ(0, std::strncmp(client.cursor->name, next, 7));

  // The next text continues behind the last peer sent; together they send every peer once.
  int sent = taken;
  while (client.cursor != handler.directoryData().buddyList.end()) {
    std::memset(client.listText, 0, sizeof client.listText);
    const int n = client.buildPeerList(client.listText, 60);
    // A text that took no peer would leave the cursor where it is and this loop would never end;
    // the assertion leaves the test in that case.
    ASSERT_GT(n, 0);
    EXPECT_LE(n, CIpServComm_Client::kMaxPeerListText);
    const std::string text(client.listText);
    // Each name has one comma before it and the group header has none, so counting commas counts
    // peers.
    sent += static_cast<int>(std::count(text.begin(), text.end(), ','));
  }
  EXPECT_EQ(60, sent);
}

TEST_F(DirectoryClient, PeerReportsToTheHost) {
  BaseClient client(&handler, 1);
  // The identity must be set first, because the report leaves out the peer that has the unit's own
  // name and group.
  client.identity(&handler, "self", "studio", "pw", 1, 1, 1, 0);
  client.addPeer(peer("unitA", "studio", "pw", 3));
  client.addPeer(peer("self", "studio", "pw", 1));
  client.addPeer(peer("lonely", "", "", 2));
  qntest::LogCapture log;
  client.notifyPeerList(&handler);
  ASSERT_EQ(1u, handler.notes.size());
  EXPECT_EQ(8, handler.notes[0].number);
  // A peer is sent as its name and group, each with a NUL, and one status byte. For unitA that is
  // 6 + 7 + 1 = 14 bytes, for lonely 7 + 1 + 1 = 9, together 23. The length is given because the
  // text contains NULs.
  EXPECT_EQ(std::string("unitA\0studio\0\x03lonely\0\0\x0a", 23), handler.notes[0].data);
  // A peer without a group is reported with status 10 instead of its own 2, and the change is
  // written back to the buddy list, so building a report is not a read-only step.
  EXPECT_EQ(10, handler.directoryData().buddyList.back().status);  // in the record too
  char line[96];
  std::snprintf(line, sizeof line,
                "CIpServComm_Client(%x)::(1 unitA@studio-3),(3 lonely@(nogrp)-10),",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&client)));
  EXPECT_TRUE(log.has(line));

  // A browse: notification 9 for the full list, 10 for a page.
  handler.directoryData().browseList.push_back(peer("x", "g"));
  handler.notes.clear();
  client.notifyPeerList(&handler);
  client.notifyPartialList(&handler);
  ASSERT_EQ(2u, handler.notes.size());
  EXPECT_EQ(9, handler.notes[0].number);
  EXPECT_EQ(10, handler.notes[1].number);
  EXPECT_EQ(handler.notes[0].data, handler.notes[1].data);
  std::snprintf(line, sizeof line,
                "CIpServComm_Client(%x)::1. Registered: unitA @ studio with status 3",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&client)));
  EXPECT_TRUE(log.has(line));
  std::snprintf(line, sizeof line, "CIpServComm_Client(%x)::lonely (nogrp): 10 ",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&client)));
  EXPECT_TRUE(log.has(line));

  // Without a browse the partial list sends nothing.
  handler.directoryData().browseList.clear();
  handler.notes.clear();
  client.notifyPartialList(&handler);
  EXPECT_TRUE(handler.notes.empty());
}

// The report still goes out when nothing is left to list, so the host gets notification 8 with
// empty data rather than no notification.
TEST_F(DirectoryClient, OnlyTheUnitItselfGivesAnEmptyPeerStatus) {
  BaseClient client(&handler, 1);
  client.identity(&handler, "self", "studio", "pw", 1, 1, 1, 0);
  client.addPeer(peer("self", "studio"));
  client.notifyPeerList(&handler);
  ASSERT_EQ(1u, handler.notes.size());
  EXPECT_EQ(8, handler.notes[0].number);
  EXPECT_EQ("", handler.notes[0].data);
}

TEST_F(DirectoryClient, EmptyListReport) {
  BaseClient client(&handler, 1);
  qntest::LogCapture log;
  client.notifyEmptyList(&handler);
  // The browse list is empty in this test, so it is browseMode alone that changes the number from
  // 8 to 9.
  client.browseMode = 1;
  client.notifyEmptyList(&handler);
  ASSERT_EQ(2u, handler.notes.size());
  EXPECT_EQ(8, handler.notes[0].number);
  EXPECT_EQ(9, handler.notes[1].number);
  EXPECT_EQ("", handler.notes[1].data);
  EXPECT_TRUE(log.has("): No list, sending empty list to user"));
}

TEST_F(DirectoryClient, ResultCodeNames) {
  struct Case {
    uint32_t code;
    const char* name;
  };
  // Five codes have names of their own; 0 and 1006 stand for the others, which share one text, so
  // a caller gets a printable name for a code it does not know.
  for (const Case& c : {Case{1, "RESULT_CODE_OK"}, Case{100, "RESULT_CODE_BAD_GROUP"},
                        Case{101, "RESULT_CODE_BAD_PASS"}, Case{102, "RESULT_CODE_SESSION_EXPIRED"},
                        Case{103, "RESULT_CODE_NOT_FOUND"}, Case{0, "RESULT_CODE_Unknown"},
                        Case{1006, "RESULT_CODE_Unknown"}})
    EXPECT_STREQ(c.name, CIpServComm_Client::resultCodeName(c.code)) << c.code;
}

// A reply from the server as it arrives: scrambled with the SSRC given.
std::string reply(uint16_t type, uint32_t ssrc, const std::function<void(CIpRvcpMessage&)>& fill) {
  CIpRvcpMessage m;
  m.init(type, ssrc, true);
  fill(m);
  // The fields must be in the message before this call, so that they are scrambled together with
  // the rest. The bytes are then copied by length, since a datagram may contain NULs.
  m.scramble();
  return std::string(reinterpret_cast<const char*>(m.data()), m.length());
}

TEST_F(DirectoryClient, TextAndDigestFieldsAndTheSendToTheFirstServer) {
  BaseClient client(&handler, 0xCAFE0001u);
  handler.directoryData().directoryServers.push_back({"192.0.2.7", "dir"});
  CIpRvcpMessage m;
  m.init(rvcp::kDirGetConnectInfo, handler.directoryData().directorySsrc, true);
  // addText() returns the bytes it added: a tag and a length of two bytes each, then the text.
  // "studio" goes out with its NUL, so 4 + 7.
  EXPECT_EQ(4 + 7, CIpServComm_Client::addText(m, rvcp::kTagGN, "studio", 32));
  const std::string full(32, 'n');
  // A text that fills the 32-byte limit is sent without a NUL, so the receiver has to rely on the
  // field's length and not on a terminator.
  EXPECT_EQ(4 + 32, CIpServComm_Client::addText(m, rvcp::kTagDN, full.c_str(), 32));
  // The password itself is not sent. In its place goes its 10-character digest with a NUL, 11
  // bytes whatever the length of the password.
  EXPECT_EQ(4 + 11, client.addDigest(m, rvcp::kTagPW, "secret", 64));
  // The datagram has a 16-byte header and the three fields of 11, 36 and 15 bytes, 78 in all.
  EXPECT_EQ(16 + 11 + 36 + 15, client.sendToServer(&handler, m));
  ASSERT_EQ(1u, handler.datagrams.size());
  EXPECT_EQ(0xC0000207u, handler.datagrams[0].ip);
  EXPECT_EQ(0, handler.datagrams[0].port);

  CIpRvcpMessage back;
  const std::string& bytes = handler.datagrams[0].bytes;
  EXPECT_EQ(0x80, static_cast<uint8_t>(bytes[12]) & 0x80);  // scrambled
  ASSERT_TRUE(back.load(bytes.data(), bytes.size()));
  EXPECT_EQ(rvcp::kDirGetConnectInfo, back.type());
  EXPECT_EQ(0xCAFE0001u, back.ssrc());
  char text[64] = {};
  uint32_t length = 0;
  ASSERT_TRUE(back.getField(rvcp::kTagGN, text, &length, sizeof text));
  EXPECT_EQ(7u, length);
  EXPECT_STREQ("studio", text);
  ASSERT_TRUE(back.getField(rvcp::kTagDN, text, &length, sizeof text));
  EXPECT_EQ(32u, length);
  ASSERT_TRUE(back.getField(rvcp::kTagPW, text, &length, sizeof text));
  EXPECT_EQ(11u, length);
  // The digest depends on the SSRC as well as on the password, so it has to be made with the SSRC
  // that the message header carries, or the two ends would compute different texts.
  EXPECT_EQ(digestOf("secret", 0xCAFE0001u), std::string(text));
}

TEST_F(DirectoryClient, ReplyChecksLogAForeignSsrcAndRefuseBrokenDatagrams) {
  BaseClient client(&handler, 0x11111111u);
  qntest::LogCapture log;
  const std::string foreign = reply(rvcp::kDirContactInfo, 0x22222222u, [](CIpRvcpMessage&) {});
  CIpRvcpMessage m;
  // loadReply() accepts a well-formed reply whatever its SSRC and logs nothing about it. Comparing
  // the SSRC is the separate step checkSsrc(), which logs a difference and leaves the message
  // usable.
  EXPECT_TRUE(client.loadReply(m, reinterpret_cast<const uint8_t*>(foreign.data()),
                               static_cast<int>(foreign.size())));
  EXPECT_FALSE(log.has("SSRC not valid"));
  client.checkSsrc(m);
  EXPECT_TRUE(log.has("Client: SSRC not valid: 22222222!=11111111"));
  CIpRvcpMessage own;
  const std::string ours = reply(rvcp::kDirContactInfo, 0x11111111u, [](CIpRvcpMessage&) {});
  ASSERT_TRUE(own.load(ours.data(), ours.size()));
  // The line about the foreign SSRC is still in the log and would make the next check fail.
  log.clear();
  client.checkSsrc(own);
  EXPECT_FALSE(log.has("SSRC not valid"));
  // Ten bytes are fewer than the 16-byte header, so there is nothing to parse. The caller learns
  // this from the false result and must not read fields from the message.
  const std::string broken = foreign.substr(0, 10);
  CIpRvcpMessage n;
  EXPECT_FALSE(client.loadReply(n, reinterpret_cast<const uint8_t*>(broken.data()),
                                static_cast<int>(broken.size())));
  EXPECT_TRUE(log.has("Fatal error: Parsing failed"));
}

// reportServerError() passes a server's error on to the host as notification 18 and returns 1.
// When the code or the message is missing it logs the text given for that case, returns -1 and
// notifies nobody.
TEST_F(DirectoryClient, ErrorReplyBlockIsAsLongAsTheMessageField) {
  BaseClient client(&handler, 1);
  const std::string text = "Invalid group password";  // 22 characters and the NUL: 23 bytes
  const std::string bytes = reply(rvcp::kDirRegisterError, 1, [&](CIpRvcpMessage& m) {
    m.setTag(rvcp::kTagRC);
    m.addU16(101);
    m.setTag(rvcp::kTagMS);
    m.addField(text.c_str(), static_cast<uint16_t>(text.size() + 1));
  });
  CIpRvcpMessage m;
  ASSERT_TRUE(client.loadReply(m, reinterpret_cast<const uint8_t*>(bytes.data()),
                               static_cast<int>(bytes.size())));
  EXPECT_EQ(1, client.reportServerError(&handler, m, "no code", "no message"));
  ASSERT_EQ(1u, handler.notes.size());
  EXPECT_EQ(18, handler.notes[0].number);
  const uint32_t code = 101;
  // The data is 23 bytes, the length of the message field. The code takes the first 4, widened
  // from the two bytes in the datagram to a 32-bit value in host order, so 19 characters of the
  // text remain, ending at "passw".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4) + "Invalid group passw",
            handler.notes[0].data);

  // Missing fields are reported with the client's texts.
  qntest::LogCapture log;
  const std::string noText = reply(rvcp::kDirRegisterError, 1, [](CIpRvcpMessage& m) {
    m.setTag(rvcp::kTagRC);
    m.addU16(7);
  });
  CIpRvcpMessage k;
  ASSERT_TRUE(client.loadReply(k, reinterpret_cast<const uint8_t*>(noText.data()),
                               static_cast<int>(noText.size())));
  EXPECT_EQ(-1, client.reportServerError(&handler, k, "Server message corrupted: no code",
                                         "Server message corrupted: no message"));
  EXPECT_TRUE(log.has("Error: Server message corrupted: no message"));
  CIpRvcpMessage e;
  const std::string empty = reply(rvcp::kDirRegisterError, 1, [](CIpRvcpMessage&) {});
  ASSERT_TRUE(client.loadReply(e, reinterpret_cast<const uint8_t*>(empty.data()),
                               static_cast<int>(empty.size())));
  // Here both fields are missing, and the text for the missing code is the one logged.
  EXPECT_EQ(-1, client.reportServerError(&handler, e, "Server message corrupted: no code", "x"));
  EXPECT_TRUE(log.has("Error: Server message corrupted: no code"));
  // Still the one notification from the complete reply: the two incomplete ones sent none.
  EXPECT_EQ(1u, handler.notes.size());
}

TEST_F(DirectoryClient, UnknownTypeLineShowsABoundedPrintableText) {
  qntest::LogCapture log;
  std::string body(1200, 'A');
  // One unprintable byte is placed near the front, where the check of the first eight characters
  // can see it.
  body[3] = '\x01';
  const std::string bytes = reply(4242, 1, [&](CIpRvcpMessage& m) {
    m.setTag(rvcp::kTagMS);
    m.addField(body.data(), static_cast<uint16_t>(body.size()));
  });
  CIpRvcpMessage m;
  ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
  CIpServComm_Client::logUnknown("CIpServComm_ConnectClient", m);
  const auto lines = log.lines();
  ASSERT_EQ(1u, lines.size());
  const std::string prefix = "CIpServComm_ConnectClient::Unknown(4242): MS";
  ASSERT_EQ(0u, lines[0].find(prefix)) << lines[0];
  // The field header's length bytes (04 B0) show as '.', the text is cut at 256 bytes.
  EXPECT_EQ(std::string("CIpServComm_ConnectClient::Unknown(4242): ").size() + 256,
            lines[0].size());
  // The pieces are the tag MS, two dots for the length bytes, three A's, and a dot for the byte
  // 0x01 at index 3 of the body. Starting two characters before the end of the prefix brings the
  // tag in.
  EXPECT_EQ("MS..AAA.", lines[0].substr(prefix.size() - 2, 8));
}

// takeListText() copies a list field into listText, keeps one byte for the NUL and stores the
// copied length in receivedLength. 1399 characters still go in whole; 1400 and 1450 are both cut
// to 1399.
TEST_F(DirectoryClient, DeviceListTextIsCutToTheBufferAndEnded) {
  BaseClient client(&handler, 1);
  struct Case {
    size_t length;
    uint32_t taken;
  };
  for (const Case& c : {Case{20, 20}, Case{1399, 1399}, Case{1400, 1399}, Case{1450, 1399}}) {
    SCOPED_TRACE(c.length);
    // Filling the buffer with a character other than NUL makes a missing terminator visible:
    // strlen would then run on into the z's and give a larger count.
    std::memset(client.listText, 'z', sizeof client.listText);
    const std::string list(c.length, 'q');
    const std::string bytes = reply(rvcp::kDirDeviceListReply, 1, [&](CIpRvcpMessage& m) {
      m.setTag(rvcp::kTagDL);
      m.addField(list.data(), static_cast<uint16_t>(list.size()));
    });
    CIpRvcpMessage m;
    ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
    ASSERT_TRUE(client.takeListText(m, rvcp::kTagDL));
    EXPECT_EQ(c.taken, client.receivedLength);
    EXPECT_EQ(c.taken, std::strlen(client.listText));
  }
  CIpRvcpMessage none;
  const std::string empty = reply(rvcp::kDirDeviceListReply, 1, [](CIpRvcpMessage&) {});
  ASSERT_TRUE(none.load(empty.data(), empty.size()));
  // A reply without the field is reported as false, so the caller can tell it from a list that was
  // received.
  EXPECT_FALSE(client.takeListText(none, rvcp::kTagDL));
}

TEST(DirectoryClientText, PrintableStopsAtNulTheLengthAndTheBuffer) {
  char out[8];
  // The literal is split because "\x02c" would be read as one hexadecimal escape. Length 6 reaches
  // past the NUL after c, so it is the NUL that ends this text.
  EXPECT_STREQ("ab.c", CIpServComm_Client::printable("ab\x02"
                                                     "c\0de",
                                                     6, out, sizeof out));
  EXPECT_STREQ("abc", CIpServComm_Client::printable("abcdef", 3, out, sizeof out));
  // The buffer of 8 holds seven characters and the NUL, so it ends the text before the given
  // length of 10 does.
  EXPECT_STREQ("abcdefg", CIpServComm_Client::printable("abcdefghij", 10, out, sizeof out));
  char big[1000];
  const std::string many(900, 'm');
  // Neither the length of 900 nor the buffer of 1000 is the limit here; the function stops at 256
  // characters by itself.
  EXPECT_EQ(256u, std::strlen(CIpServComm_Client::printable(many.data(), 900, big, sizeof big)));
}

TEST_F(DirectoryClient, CreateClientsFillsEveryTable) {
  // The handler's SSRC is set before the clients are made, because createClients() hands the value
  // it finds to the directory data, the NAT detector and the identity record.
  fieldsOf(handler).ssrc() = 0x5EED5EEDu;
  EXPECT_EQ(0, handler.createClients(false));
  ASSERT_NE(nullptr, fieldsOf(handler).statusClients()[0]);
  ASSERT_NE(nullptr, fieldsOf(handler).connectClients()[0]);
  ASSERT_NE(nullptr, fieldsOf(handler).groupClients()[0]);
  ASSERT_NE(nullptr, fieldsOf(handler).locationClients()[0]);
  ASSERT_NE(nullptr, fieldsOf(handler).natDetectors()[0]);
  EXPECT_NE(nullptr, handler.defaultState());
  EXPECT_EQ(1u, handler.stateCount());
  EXPECT_EQ(0x5EED5EEDu, handler.directoryData().directorySsrc);
  EXPECT_EQ(0x5EED5EEDu, fieldsOf(handler).natDetectors()[0]->ssrc);
  EXPECT_EQ(0x5EED5EEDu, handler.directoryData().identityList.front().ssrc);
  EXPECT_EQ(0, fieldsOf(handler).statusClients()[0]->registered);
  EXPECT_EQ(0, fieldsOf(handler).statusClients()[0]->browseMode);
  EXPECT_EQ(0, fieldsOf(handler).connectClients()[0]->priorContactCount);
  EXPECT_EQ(1u, handler.ownIdentityList().size());
  EXPECT_EQ(0x5EED5EEDu, handler.directorySsrcValue());
  // With a status client, call states send the directory SSRC.
  EXPECT_EQ(0x5EED5EEDu, handler.sendSsrc());
  // Sending did not draw a new value for the handler itself; without a status client it would
  // have.
  EXPECT_EQ(0x5EED5EEDu, fieldsOf(handler).ssrc());
  handler.directoryData().directoryServers.push_back({"203.0.113.4", "d"});
  EXPECT_EQ(0xCB007104u, handler.serverAddress());
  // The template record is a new record.
  const CIpClientData t = handler.templateRecord();
  EXPECT_EQ(150, t.punchTries);
  EXPECT_EQ(-1, t.timeout);
  // The own identity starts with public port 9150, so the 0 here shows that the template is not a
  // copy of it.
  EXPECT_EQ(0, t.publicPort);
}

// createClients() is not called here, so there is no status client. Each sendSsrc() then draws a
// value and also stores it as the handler's SSRC, where getSsrc(false) finds it again.
TEST_F(DirectoryClient, WithoutAStatusClientEverySendSsrcIsANewDraw) {
  EXPECT_EQ(0u, handler.serverAddress());
  std::set<uint32_t> seen;
  for (int i = 0; i < 50; ++i) {
    const uint32_t s = handler.sendSsrc();
    EXPECT_NE(0u, s);
    EXPECT_EQ(s, fieldsOf(handler).ssrc());
    seen.insert(s);
  }
  // Random words may repeat by chance, so the check leaves room for a few equal draws instead of
  // asking for 50 different ones.
  EXPECT_GT(seen.size(), 45u);
  const uint32_t held = fieldsOf(handler).ssrc();
  EXPECT_EQ(held, handler.getSsrc(false));
  EXPECT_NE(held, handler.getSsrc(true));
  // Zero counts as no SSRC: getSsrc(false) normally returns the held value, but with 0 held it has
  // to draw one.
  fieldsOf(handler).ssrc() = 0;
  EXPECT_NE(0u, handler.getSsrc(false));
  const uint32_t drawn = handler.newSsrc();
  EXPECT_EQ(drawn, fieldsOf(handler).ssrc());
}

TEST(SsrcSource, DrawsAgainWhileTheSourceFailsOrGivesZero) {
  static int calls;
  // The counter is static, so it keeps its value when the tests are repeated in one process and
  // has to be set back before each run.
  calls = 0;
  const RandomWordSource scripted = [](uint32_t& word) {
    ++calls;
    switch (calls) {
      case 1: word = 0; return true;
      // The word is not zero here, but the source reports failure, so the 99 must be dropped and
      // not returned.
      case 2: word = 99; return false;
      case 3: word = 0; return true;
      default: word = 0x80000001u; return true;
    }
  };
  EXPECT_EQ(0x80000001u, drawSsrc(scripted));
  // Three draws were rejected, for a zero, a failure and another zero, and the fourth was taken
  // without a further call.
  EXPECT_EQ(4, calls);
}

TEST(SsrcSource, SystemSourceGivesWellSpreadNonZeroWords) {
  std::set<uint32_t> seen;
  uint32_t ored = 0;
  uint32_t anded = 0xFFFFFFFFu;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t s = drawSsrc();
    ASSERT_NE(0u, s);
    seen.insert(s);
    ored |= s;
    anded &= s;
  }
  EXPECT_GT(seen.size(), 1990u);
  // A bit is set in the OR if at least one draw had it set, and cleared in the AND if at least one
  // had it clear. Together the two checks show that none of the 32 bits is stuck at one value.
  EXPECT_EQ(0xFFFFFFFFu, ored);  // every bit is used
  EXPECT_EQ(0u, anded);
}

}  // namespace
