/*
 * Checks a single Buddy: its protocol names, the ways to set its peer, its keys and order, its
 * error texts and the call requests it writes. The tables for set() and parseUri() start from a
 * record with old values, so they also show what a refused call leaves behind. Call requests are
 * compared byte for byte with bodies that le32 and text build by hand.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/Buddy.h"
#include "app/common/BuddyErrors.h"
#include "app/common/PublicGroup.h"

namespace {

TEST(BuddyProtocol, NamesSchemesAndParse) {
  // The index is the protocol number, so the order of both tables matters.
  const char* names[] = {"NONE", "RVCP", "SIP", "RTP", "RVCPD"};
  const char* schemes[] = {"", "rvcp", "sip", "rtp", "rvcpd"};
  for (uint32_t p = 0; p < 5; ++p) {
    EXPECT_STREQ(names[p], BuddyProtocol::name(p));
    EXPECT_STREQ(schemes[p], BuddyProtocol::scheme(p));
    EXPECT_EQ(p, BuddyProtocol::parse(schemes[p]));
  }
  EXPECT_EQ(nullptr, BuddyProtocol::name(5));
  // Parsing wants the exact scheme: capitals, a trailing blank or a colon give 5, one past the
  // last protocol.
  for (const char* other : {"RVCP", "Sip", "rtp ", "ftp", "rvcpd:"})
    EXPECT_EQ(5u, BuddyProtocol::parse(other)) << other;
  BuddyProtocol p;
  for (int v : {0, 1, 4}) {
    p.set(v);
    EXPECT_EQ(static_cast<uint32_t>(v), p.value());
  }
  // A number out of range is stored as 0, no protocol, and is not clipped to the nearest one.
  for (int v : {5, -1, 99}) {
    p.set(v);
    EXPECT_EQ(0u, p.value());
  }
  Buddy b;
  EXPECT_EQ(4u, b.setProtocolText("rvcpd"));
  EXPECT_EQ(4u, b.protocol);
  EXPECT_EQ(5u, b.setProtocolText("x"));
}

TEST(Buddy, NewRecordAndClear) {
  Buddy b;
  // In a new record -1 marks an unset id, redial or codec mode, while 0 stands for no protocol, no
  // panic number and unknown status.
  EXPECT_EQ(0u, b.protocol);
  EXPECT_EQ(0, b.panic);
  EXPECT_EQ(-1, b.id);
  EXPECT_EQ(0, b.status);
  EXPECT_EQ(-1, b.redial);
  EXPECT_EQ(-1, b.codecMode);
  b.name = "x";
  b.nickname = "n";
  b.protocol = 2;
  b.panic = 3;
  b.id = 9;
  b.status = 2;
  b.redial = 1;
  b.codecMode = 4;
  b.maxBitrate = 128;
  b.clear();
  EXPECT_TRUE(b.name.isEmpty());
  EXPECT_TRUE(b.nickname.isEmpty());
  EXPECT_EQ(0u, b.protocol);
  EXPECT_EQ(-1, b.id);
  EXPECT_EQ(-1, b.redial);
  EXPECT_EQ(4, b.codecMode);  // coding values stay
  EXPECT_EQ(128, b.maxBitrate);
}

TEST(Buddy, SetChecksInOrder) {
  struct Case {
    const char* name;
    const char* group;
    uint32_t protocol;
    int code;
    const char* storedName;
    const char* storedGroup;
  };
  // The rows fix the order of the checks. A blank name gives -199 even with protocol 0; then a bad
  // protocol gives -197; then a group on protocol 2 or 4 gives -194, and a missing group on
  // protocol 1 gives -196. Blanks and tabs around the texts are dropped before the checks.
  const Case cases[] = {
      {"   ", "g", 1, -199, "", ""},
      {"\t \t", "", 0, -199, "", ""},
      {"a", "", 0, -197, "", ""},
      {"a", "", 5, -197, "", ""},
      {"a", "g", 2, -194, "", ""},
      {"a", "g", 4, -194, "", ""},
      {"a", " \t ", 1, -196, "", ""},
      {"a", "", 1, -196, "", ""},
      {"  studio\t", " news ", 1, 0, "studio", "news"},
      {" 10.0.0.1 ", "  ", 4, 0, "10.0.0.1", ""},
      {"user@host", "", 2, 0, "user@host", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buddy b;
    b.nickname = "old";
    EXPECT_EQ(c.code, b.set(c.name, c.group, c.protocol));
    EXPECT_STREQ(c.storedName, b.name.text());
    EXPECT_STREQ(c.storedGroup, b.group.text());
    // A refused call leaves protocol 0 and empty texts, so no half-set peer remains.
    EXPECT_EQ(c.code == 0 ? c.protocol : 0u, b.protocol);
    // The alias belongs to the old peer and goes on success and on refusal alike.
    EXPECT_TRUE(b.nickname.isEmpty());
  }
  Buddy self;
  ASSERT_EQ(0, self.set(" me ", "", 3));
  // The arguments are the record's own fields, which set() overwrites. It must read them before
  // clearing, or the name would arrive empty and give -199.
  EXPECT_EQ(0, self.set(self.name, self.group, 3));
  EXPECT_STREQ("me", self.name.text());
}

TEST(Buddy, SetHelpers) {
  Buddy b;
  // The scheme is optional and its case does not matter; only what follows it is stored.
  EXPECT_EQ(0, b.setSip("SIP:alice@example.org"));
  EXPECT_STREQ("alice@example.org", b.name.text());
  EXPECT_EQ(2u, b.protocol);
  EXPECT_EQ(0, b.setSip("bob@x"));
  EXPECT_STREQ("bob@x", b.name.text());
  // Nothing is left after the scheme, which counts as a missing name here; parseUri answers the
  // same text with -198.
  EXPECT_EQ(-199, b.setSip("sip:"));
  EXPECT_EQ(0, b.setRtp("10.0.0.1:5004"));
  EXPECT_EQ(3u, b.protocol);
  EXPECT_EQ(0, b.setRvcp("studio", "news"));
  EXPECT_EQ(1u, b.protocol);
  // An empty group selects protocol 4, a direct peer, instead of failing with -196.
  EXPECT_EQ(0, b.setRvcp("10.1.1.1", ""));
  EXPECT_EQ(4u, b.protocol);
}

TEST(Buddy, ParseUriAndBackToUri) {
  struct Case {
    const char* text;
    int code;
    uint32_t protocol;
    const char* name;
    const char* group;
    const char* uri;
  };
  // An rvcp address without a group becomes protocol 4, so uri() writes it back as rvcpd. An @
  // splits off a group only when a name stands before it: "@news" is a name as a whole, while
  // "studio@" has an empty group and gives -196. SIP keeps its @ in the name. The scheme is
  // written back in small letters, and blanks in the name stay, unlike in set().
  const Case cases[] = {
      {"rvcp:studio@news", 0, 1, "studio", "news", "rvcp:studio@news"},
      {"RVCP:Studio@News", 0, 1, "Studio", "News", "rvcp:Studio@News"},
      {"rvcp:studio", 0, 4, "studio", "", "rvcpd:studio"},
      {"rvcp:@news", 0, 4, "@news", "", "rvcpd:@news"},
      {"rvcp:studio@", -196, 0, "", "", ""},
      {"rvcpd:a@b", -194, 0, "", "", ""},
      {"rvcpd:10.0.0.2:9000", 0, 4, "10.0.0.2:9000", "", "rvcpd:10.0.0.2:9000"},
      {"rvcpd:", -198, 0, "", "", ""},
      {"sip:", -198, 0, "", "", ""},
      {"sip:alice@example.org", 0, 2, "alice@example.org", "", "sip:alice@example.org"},
      {"Sip: a ", 0, 2, " a ", "", "sip: a "},
      {"ftp:x", -197, 0, "", "", ""},
      {"", -197, 0, "", "", ""},
      {"RTP:10.0.0.1", 0, 3, "10.0.0.1", "", "rtp:10.0.0.1"},
      {"rtp:", -198, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Buddy b;
    // The old peer and panic number must be gone afterwards, also when the address is refused.
    b.setRvcp("old", "group");
    b.panic = 4;
    EXPECT_EQ(c.code, b.parseUri(c.text));
    EXPECT_EQ(c.protocol, b.protocol);
    EXPECT_STREQ(c.name, b.name.text());
    EXPECT_STREQ(c.group, b.group.text());
    EXPECT_STREQ(c.uri, b.uri().text());
    EXPECT_EQ(0, b.panic);
  }
}

TEST(Buddy, KeyNameRedialPassword) {
  Buddy b;
  EXPECT_STREQ("", b.keyName().text());
  b.setSip("10.0.0.1");
  // The prefixes keep SIP and RTP peers of the same name apart. Both rvcp kinds go without one,
  // and the group is not part of the key.
  EXPECT_STREQ("S_10.0.0.1", b.keyName().text());
  b.setRtp("10.0.0.1");
  EXPECT_STREQ("R_10.0.0.1", b.keyName().text());
  b.setRvcp("10.0.0.1", "");
  EXPECT_STREQ("10.0.0.1", b.keyName().text());
  b.setRvcp("studio", "news");
  EXPECT_STREQ("studio", b.keyName().text());

  // Each pair is a redial setting and the count it stands for: 1 gives 3 and 2 gives 10. A setting
  // past 3 falls back to -1.
  const int counts[][2] = {{-1, -1}, {0, 0}, {1, 3}, {2, 10}, {3, 1000000}, {4, -1}};
  for (const auto& c : counts) {
    b.redial = c[0];
    EXPECT_EQ(c[1], b.redialCount()) << c[0];
  }

  // The peer is in a group here, so an empty password is replaced by the public one.
  b.setGroupPassword("");
  EXPECT_STREQ(publicGroupPassword(), b.groupPassword.text());
  EXPECT_STREQ("lumbra", publicGroupPassword());
  b.setGroupPassword("secret");
  EXPECT_STREQ("secret", b.groupPassword.text());
  b.setRvcp("10.0.0.1", "");
  // A direct peer has no group to protect, so its empty password stays empty.
  b.setGroupPassword("");
  EXPECT_TRUE(b.groupPassword.isEmpty());
}

TEST(Buddy, SamePeerAndCompare) {
  Buddy a, b;
  EXPECT_FALSE(Buddy::samePeer(a, b));  // protocol 0 is nobody
  a.setRvcp("studio", "news");
  b.setRvcp("studio", "sport");
  EXPECT_FALSE(Buddy::samePeer(a, b));
  b.setRvcp("studio", "news");
  // The alias plays no part in deciding who the peer is.
  b.nickname = "other";
  EXPECT_TRUE(Buddy::samePeer(a, b));
  b.setRvcp("Studio", "news");
  EXPECT_FALSE(Buddy::samePeer(a, b));
  // Here compare ignores case while samePeer does not, so a result of 0 does not prove that two
  // records are the same peer.
  EXPECT_EQ(0, Buddy::compare(a, b));
  a.setSip("x");
  b.setRtp("x");
  EXPECT_FALSE(Buddy::samePeer(a, b));
  // With equal names the protocol decides, and SIP (2) comes before RTP (3).
  EXPECT_EQ(-1, Buddy::compare(a, b));
  EXPECT_EQ(1, Buddy::compare(b, a));
  a.setRvcp("b", "Alpha");
  b.setRvcp("a", "beta");
  // The group is compared before the name: "Alpha" puts the first record ahead although its name
  // "b" comes after "a".
  EXPECT_EQ(-1, Buddy::compare(a, b));
  a.setRtp("Host1");
  b.setRtp("host2");
  EXPECT_EQ(-1, Buddy::compare(a, b));
}

TEST(Buddy, ErrorTexts) {
  EXPECT_STREQ("Name missing", buddyErrorText(-199));
  EXPECT_STREQ("Phonebook format invalid", buddyErrorText(-190));
  EXPECT_STREQ("Invalid IPv4 address", buddyErrorText(-185));
  EXPECT_STREQ("Alias already in use", buddyErrorText(-187));
  // The values -184 and -200 lie just outside the codes -185 to -199, so they check both ends of
  // the range.
  EXPECT_STREQ("Unknown buddy error", buddyErrorText(-184));
  EXPECT_STREQ("Unknown buddy error", buddyErrorText(-200));
  EXPECT_STREQ("Unknown buddy error", buddyErrorText(0));
}

std::vector<uint8_t> bytesOf(const QNTudpcommMsg& m) {
  return std::vector<uint8_t>(m.payload(), m.payload() + m.length());
}

// Shifts the lowest byte out first, whatever the byte order of the machine: 73 becomes 73, 0, 0,
// 0.
void le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// The added 1 takes in the terminating NUL, which ends a text in the message.
void text(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + std::strlen(t) + 1); }

TEST(Buddy, CallRequests) {
  struct Case {
    const char* uri;
    int result;
    std::vector<uint8_t> body;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> v;
    le32(v, 73);
    text(v, "studio");
    text(v, "news");
    cases.push_back({"rvcp:studio@news", 6, v});
  }
  {
    std::vector<uint8_t> v;
    le32(v, 163);
    le32(v, 1);
    text(v, "alice@example.org");
    cases.push_back({"sip:alice@example.org", 8, v});
  }
  // A numeric address travels under command 91 as one 32-bit word with its first part in the
  // highest byte. A missing port becomes 9150, while an explicit 0 is passed on.
  for (auto [uri, port] :
       {std::pair{"rtp:10.1.2.3:5004", 5004u}, {"rtp:10.1.2.3", 9150u}, {"rtp:10.1.2.3:0", 0u}}) {
    std::vector<uint8_t> v;
    le32(v, 91);
    le32(v, 1);
    le32(v, 0x0A010203);
    le32(v, port);
    le32(v, 0);
    cases.push_back({uri, 6, v});
  }
  // A host name travels as text under command 90. A colon at the very start does not split off a
  // port, so ":1234" is the name and the port stays 9150.
  for (auto [uri, host, port] : {std::tuple{"rtp:studio.example", "studio.example", 9150u},
                                 {"rtp:studio.example:7000", "studio.example", 7000u},
                                 {"rtp::1234", ":1234", 9150u}}) {
    std::vector<uint8_t> v;
    le32(v, 90);
    le32(v, 1);
    text(v, host);
    le32(v, port);
    le32(v, 0);
    cases.push_back({uri, 6, v});
  }
  // The port takes two bytes here, low byte first: 9200 is 35 * 256 + 240, sent as 240 and then
  // 35.
  for (auto [uri, port] :
       {std::pair{"rvcpd:192.168.0.7", 9150}, {"rvcpd:192.168.0.7:9200", 9200}}) {
    std::vector<uint8_t> v;
    le32(v, 72);
    le32(v, 0xC0A80007);
    v.push_back(static_cast<uint8_t>(port & 0xFF));
    v.push_back(static_cast<uint8_t>(port >> 8));
    cases.push_back({uri, 6, v});
  }
  // A port that is empty or not a plain number gives -1, and one out of range gives -2. For RTP, a
  // host of digits and dots is read as a numeric address, so a short one is not taken for a name;
  // it gives -3, as does its bad port. A direct peer needs a full IPv4 address, or the result is
  // -185.
  for (auto [uri, code] : {std::pair{"rtp:host:0", -2},
                           {"rtp:host:70000", -2},
                           {"rtp:host:x1", -1},
                           {"rtp:host:", -1},
                           {"rtp:host:12a", -1},
                           {"rtp:10.1.2.3:70000", -3},
                           {"rtp:10.1.2", -3},
                           {"rvcpd:studio", -185},
                           {"rvcpd:10.0.0.1:0", -2},
                           {"rvcpd:10.0.0.1:p", -1},
                           {"rvcpd:10.0.0.256", -185}}) {
    cases.push_back({uri, code, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    Buddy b;
    ASSERT_EQ(0, b.parseUri(c.uri));
    QNTudpcommMsg msg(0, 16);
    // The old content must not survive: a request replaces it, and a refusal leaves the message
    // empty.
    msg.putU32(999);
    EXPECT_EQ(c.result, b.callRequest(msg));
    EXPECT_EQ(c.body, bytesOf(msg));
  }
  Buddy none;
  QNTudpcommMsg msg(0, 16);
  EXPECT_EQ(-197, none.callRequest(msg));
  EXPECT_EQ(0, msg.length());
}

}  // namespace

TEST(Buddy, DescribeLeavesThePasswordOut) {
  Buddy b;
  ASSERT_EQ(b.setRvcp("studio-a", "public"), 0);
  b.nickname = "Studio A";
  // A password is set so that the search for it below has something to find if it were printed.
  b.setGroupPassword("hidden-secret");
  b.panic = 3;
  b.id = 7;
  b.status = Buddy::kStatusOnline;
  EXPECT_STREQ(b.describe("").text(),
               "dev(studio-a) grp(public) nick(Studio A) RVCP panic(3) id(7) stat(2)");
  // The prefix and its colon appear only when the prefix is not empty.
  EXPECT_STREQ(b.describe("UI").text(),
               "UI: dev(studio-a) grp(public) nick(Studio A) RVCP panic(3) id(7) stat(2)");
  EXPECT_EQ(std::strstr(b.describe("x").text(), "hidden-secret"), nullptr);

  Buddy sip;
  ASSERT_EQ(sip.setSip("sip:alice@example.org"), 0);
  // Empty fields keep their brackets, so the layout is the same for each record.
  EXPECT_STREQ(sip.describe("").text(),
               "dev(alice@example.org) grp() nick() SIP panic(0) id(-1) stat(0)");
}
