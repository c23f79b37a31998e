// The group administration client against a recording handler: the requests it sends
// (read back field by field), its toggles, the group list over several pages and the
// reports to the host, also for replies that come after their request ended.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/PasswordDigest.h"
#include "tests/app/telephony/DirectoryClientFixture.h"

namespace {

using Client = CIpServComm_GroupClient;
using qntest::Datagram;

// Drives the group client through its request methods, feeds it hand-built replies and timeouts,
// and compares what the recording handler collected. A request method works as a toggle on
// client->state: from IDLE it sends and enters its own state, in its own state it goes back to
// IDLE, and during another request it refuses. The set methods put a record at the front of
// requestList before the toggle is called, and a refusal from the server drops that record again.
// Expected password fields are computed with PasswordDigest, either as raw hash bytes or as
// rendered text.
constexpr uint32_t kSsrc = 0x0BADCAFE;

// Takes an array of exactly three characters, so a literal of any length other than two letters
// and its NUL does not compile.
constexpr uint16_t tag(const char (&t)[3]) { return rvcp::tag(t[0], t[1]); }

// Text fields are compared with their terminator. The NUL is built by count, since appending the
// literal "\0" would add nothing.
std::string withNul(const std::string& s) { return s + std::string(1, '\0'); }

// The eight bytes of the digest value, highest first: a value of 0x0102030405060708 gives the
// bytes 01, 02 and so on to 08.
std::string hashOf(const char* text) {
  PasswordDigest d;
  d.init(0);
  d.addText(text);
  std::string out;
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(d.value() >> (8 * i)));
  return out;
}

// The digest in its rendered text form, with the NUL. With withSsrc the client's SSRC is added
// after the text, so the result holds for this SSRC alone.
std::string renderOf(const char* text, bool withSsrc) {
  PasswordDigest d;
  d.init(0);
  d.addText(text);
  if (withSsrc) d.addU32(kSsrc);
  return withNul(d.render());
}

class GroupClient : public qntest::DirectoryClientFixture<Client, kSsrc> {
 protected:
  // A group list reply for page index. records goes into TR as given and is not derived from text,
  // so the caller keeps the two in step; MR is fixed at 20.
  Datagram page(uint32_t index, uint32_t records, const std::string& text) {
    Datagram d(Client::kGroupListReply, kSsrc);
    d.u32(tag("IX"), index).u32(tag("TR"), records).u32(tag("MR"), 20).text(tag("GL"), text);
    return d;
  }
  // Needs at least one datagram sent, as back() on an empty container is undefined.
  const qntest::SentDatagram& last() { return handler->datagrams.back(); }
  size_t sent() const { return handler->datagrams.size(); }
  // Splits the latest group list report at its NULs, so "public\0alpha\0" gives public and alpha.
  // Without a report the result is empty, which differs from a report that lists only the public
  // group.
  std::vector<std::string> reportedList() const {
    const auto notes = handler->notificationsOf(Client::kNotifyGroupList);
    std::vector<std::string> names;
    if (notes.empty()) return names;
    const std::string block = notes.back().dataText();
    for (size_t at = 0; at < block.size();) {
      const size_t end = block.find('\0', at);
      names.push_back(block.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
};

// List text as the server sends it: names("g", 0, 3) gives "#g0&g1&g2", with no separator after
// the last name.
std::string names(const char* prefix, int first, int n) {
  std::string text = "#";
  for (int i = 0; i < n; ++i) text += prefix + std::to_string(first + i) + (i + 1 < n ? "&" : "");
  return text;
}

TEST_F(GroupClient, GroupListOverThreePages) {
  // The start index -1 goes out as page 0.
  ASSERT_EQ(0, client->GetGroupList(h(), "", -1));
  ASSERT_EQ(1u, sent());
  EXPECT_EQ(11004, last().type());
  EXPECT_EQ(withNul("*"), last().field(tag("GW")));
  EXPECT_EQ(0u, last().u32(tag("IX")));
  ASSERT_EQ(1, feed(page(0, 20, names("g", 0, 20))));
  ASSERT_EQ(2u, sent());
  EXPECT_EQ(1u, last().u32(tag("IX")));
  ASSERT_EQ(1, feed(page(1, 20, names("g", 20, 20))));
  ASSERT_EQ(3u, sent());
  EXPECT_EQ(2u, last().u32(tag("IX")));
  EXPECT_EQ(withNul("*"), last().field(tag("GW")));
  EXPECT_TRUE(handler->notificationsOf(Client::kNotifyGroupList).empty());
  // 7 records are fewer than the 20 a page can hold, so the client asks for no further page and
  // reports all three at once.
  ASSERT_EQ(1, feed(page(2, 7, names("g", 40, 7))));
  EXPECT_EQ(3u, sent());
  EXPECT_EQ(Client::IDLE, client->state);
  ASSERT_EQ(1u, handler->notificationsOf(Client::kNotifyGroupList).size());
  const std::vector<std::string> listed = reportedList();
  ASSERT_EQ(48u, listed.size());  // the public group's record and 47 listed groups
  EXPECT_EQ("public", listed[0]);
  EXPECT_EQ("g0", listed[1]);
  EXPECT_EQ("g46", listed[47]);
  EXPECT_TRUE(client->requestList.empty());
}

TEST_F(GroupClient, ListedNamesAreComparedWhole) {
  struct Case {
    std::string gl;
    std::vector<std::string> listed;
  };
  // The first character is dropped whatever it is, hence "lpha". In the third case "pub" is kept
  // although "public" begins with it, while the repeated "pub" and the listed "public" are left
  // out as duplicates.
  for (const Case& c :
       {Case{"#alpha&beta&gamma", {"public", "alpha", "beta", "gamma"}},
        Case{"alpha&beta", {"public", "lpha", "beta"}},
        Case{"#pub&public&publicity&pub", {"public", "pub", "publicity"}}, Case{"#", {"public"}}}) {
    SCOPED_TRACE(c.gl);
    // Each case needs a new client and handler, or it would see the records and reports of the
    // case before.
    TearDown();
    SetUp();
    ASSERT_EQ(0, client->GetGroupList(h(), "p*", 0));
    ASSERT_EQ(1, feed(page(0, 3, c.gl)));
    EXPECT_EQ(c.listed, reportedList());
  }
}

TEST_F(GroupClient, CreateSendsTheHashesAndItsOkEndsTheRequest) {
  client->setCreateGroup("studio", "Secret", "Admin");
  ASSERT_EQ(0, client->createGroup(h()));
  EXPECT_EQ(Client::CREATE_GROUP_STATE, client->state);
  ASSERT_EQ(1u, sent());
  EXPECT_EQ(11001, last().type());
  EXPECT_EQ(withNul("studio"), last().field(tag("GN")));
  // The texts hashed here differ in letter case from the passwords given above, so the checks hold
  // only if case is ignored on the way to JP and AP.
  EXPECT_EQ(hashOf("SECRET"), last().field(tag("JP")));
  EXPECT_EQ(hashOf("admin"), last().field(tag("AP")));
  ASSERT_EQ(1, feed(Datagram(Client::kCreateOk, kSsrc)));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(1u, sent());
  const auto created = handler->notificationsOf(Client::kNotifyGroupCreated);
  ASSERT_EQ(1u, created.size());
  // The report is the group name with its NUL and then a four-byte code, 0 for success.
  EXPECT_EQ(withNul("studio") + std::string(4, '\0'), created[0].dataText());
}

TEST_F(GroupClient, RepliesAfterTheRequestEndedRunTheirToggleAndReport) {
  // The create request went unanswered and the client is back in IDLE; then a reply
  // comes. An OK runs its toggle from IDLE (the request goes out once more) and is
  // reported; a refusal is reported and drops the front record.
  struct Case {
    uint16_t reply;
    uint16_t resent;  // the type sent again, 0 for none
    uint32_t state;
    int notification;
    std::string front;
  };
  for (const Case& c :
       {Case{Client::kCreateOk, 11001, Client::CREATE_GROUP_STATE, Client::kNotifyGroupCreated,
             "studio"},
        Case{Client::kCreateError, 0, Client::IDLE, Client::kNotifyGroupCreated, "public"},
        Case{Client::kPasswordOk, 11002, Client::GROUP_PASSWD_STATE, Client::kNotifyPasswordChanged,
             "studio"},
        Case{Client::kRenameOk, 11003, Client::RENAME_GROUP_STATE, Client::kNotifyGroupRenamed,
             "studio"}}) {
    SCOPED_TRACE(c.reply);
    TearDown();
    SetUp();
    client->setCreateGroup("studio", "Secret", "Admin");
    ASSERT_EQ(0, client->createGroup(h()));
    // One timeout is enough to end a create request, and it is not sent again, so the count of
    // sent datagrams is still 1 when the late reply comes.
    client->onTimedout(h());  // no answer within its wait
    ASSERT_EQ(Client::IDLE, client->state);
    ASSERT_EQ(1, feed(Datagram(c.reply, kSsrc)));
    EXPECT_EQ(c.state, client->state);
    ASSERT_EQ(c.resent != 0 ? 2u : 1u, sent());
    if (c.resent != 0) {
      EXPECT_EQ(c.resent, last().type());
      EXPECT_EQ(withNul("studio"), last().field(tag("GN")));
    }
    ASSERT_EQ(1u, handler->notifications.size());
    EXPECT_EQ(c.notification, handler->notifications[0].number);
    // After an OK the front record stays, as the request sent again still uses it.
    EXPECT_EQ(c.front, std::string(client->requestList.front().name));
  }
}

TEST_F(GroupClient, ErrorReplyWhileAnotherRequestWaitsStillEndsItAndReports) {
  client->setRenameGroup("studio", "studio-new", "Admin");
  ASSERT_EQ(0, client->renameGroup(h()));
  // The error belongs to a password change, yet it ends the waiting rename: the client does not
  // match an error reply to the pending request.
  ASSERT_EQ(
      1,
      feed(Datagram(Client::kPasswordError, kSsrc).u16(tag("RC"), 9).text(tag("MS"), "refused")));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(1u, handler->notificationsOf(18).size());
  EXPECT_EQ("public", std::string(client->requestList.front().name));
  // A reply without its code changes nothing.
  client->setCreateGroup("other", "p", "a");
  ASSERT_EQ(0, client->createGroup(h()));
  EXPECT_EQ(-1, feed(Datagram(Client::kRenameError, kSsrc).text(tag("MS"), "x")));
  EXPECT_EQ(Client::CREATE_GROUP_STATE, client->state);
  EXPECT_EQ("other", std::string(client->requestList.front().name));
}

TEST_F(GroupClient, RefusedCreateReportsTheGroupAndDropsItsRecord) {
  client->setCreateGroup("studio", "Secret", "Admin");
  ASSERT_EQ(0, client->createGroup(h()));
  ASSERT_EQ(1, feed(Datagram(Client::kCreateError, kSsrc)));
  const auto created = handler->notificationsOf(Client::kNotifyGroupCreated);
  ASSERT_EQ(1u, created.size());
  // The reply carries no RC field, so this code is supplied by the client itself.
  const uint32_t refused = 1004;
  EXPECT_EQ(withNul("studio") + std::string(reinterpret_cast<const char*>(&refused), 4),
            created[0].dataText());
  EXPECT_EQ("public", std::string(client->requestList.front().name));
}

TEST_F(GroupClient, TogglesRefuseAnotherPendingRequest) {
  client->setRenameGroup("studio", "studio-new", "Admin");
  ASSERT_EQ(0, client->renameGroup(h()));
  EXPECT_EQ(11003, last().type());
  EXPECT_EQ(withNul("studio"), last().field(tag("ON")));
  EXPECT_EQ(withNul("studio-new"), last().field(tag("GN")));
  // The old password travels as a digest mixed with the SSRC, not as the plain hash used for JP
  // and AP.
  EXPECT_EQ(renderOf("Admin", true), last().field(tag("OP")));
  client->setCreateGroup("other", "p", "a");
  EXPECT_EQ(-1, client->createGroup(h()));
  EXPECT_EQ(1u, sent());
  // The set method puts its record in front even while the rename waits, and the refused toggle
  // leaves it there.
  EXPECT_EQ("other", std::string(client->requestList.front().name));
  // A second rename request while the first waits ends it without sending.
  EXPECT_EQ(0, client->renameGroup(h()));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(1u, sent());
}

TEST_F(GroupClient, PasswordChangeAndItsErrorReport) {
  client->setGroupPasswd("studio", "new", "newadmin", "oldadmin");
  ASSERT_EQ(0, client->groupPasswd(h()));
  EXPECT_EQ(11002, last().type());
  EXPECT_EQ(renderOf("OLDADMIN", true), last().field(tag("OP")));
  EXPECT_EQ(hashOf("new"), last().field(tag("JP")));
  EXPECT_EQ(hashOf("newadmin"), last().field(tag("AP")));
  const std::string text = "wrong admin password!";  // 21 characters and the NUL
  ASSERT_EQ(1,
            feed(Datagram(Client::kPasswordError, kSsrc).u16(tag("RC"), 7).text(tag("MS"), text)));
  EXPECT_EQ(Client::IDLE, client->state);
  const auto errors = handler->notificationsOf(18);
  ASSERT_EQ(1u, errors.size());
  const uint32_t code = 7;
  // The report is as long as the text with its NUL, 22 bytes, and the code takes the first 4 of
  // them. That leaves room for 18 characters, up to "wrong admin passwo".
  EXPECT_EQ((std::string(reinterpret_cast<const char*>(&code), 4) + text).substr(0, 22),
            errors[0].dataText());
  EXPECT_EQ("public", std::string(client->requestList.front().name));
}

TEST_F(GroupClient, DeleteNameNeedsTheBrowsedNameAndTheGroupPassword) {
  // The call returns 0 and enters its state even though nothing was sent, so the return value does
  // not tell whether a request went out. The timeout below brings the client back to IDLE before
  // the second try.
  EXPECT_EQ(0, client->onDeleteClient(h(), "unitA", "public"));
  EXPECT_EQ(0u, sent());  // unitA was not browsed
  EXPECT_EQ(Client::DELETE_NAME_STATE, client->state);
  client->onTimedout(h());
  EXPECT_EQ(Client::IDLE, client->state);
  CIpClientData browsed;
  copyField(browsed.name, sizeof browsed.name, "unitA");
  copyField(browsed.group, sizeof browsed.group, "public");
  directory().browseList.push_back(browsed);
  EXPECT_EQ(0, client->onDeleteClient(h(), "unitA", "public"));
  ASSERT_EQ(1u, sent());
  EXPECT_EQ(14002, last().type());
  // Unlike OP in the other requests, PW is rendered without the SSRC.
  EXPECT_EQ(renderOf(GroupRequestRecord::publicGroup().password, false), last().field(tag("PW")));
  EXPECT_EQ(withNul("unitA"), last().field(tag("DN")));
  EXPECT_EQ(withNul("public"), last().field(tag("GN")));
  // The server's answer ends the request.
  ASSERT_EQ(1, feed(Datagram(4001, kSsrc).u16(tag("RC"), 1)));
  EXPECT_EQ(Client::IDLE, client->state);
}

TEST_F(GroupClient, UnansweredGroupListIsRepeatedThenReportsWhatItHas) {
  ASSERT_EQ(0, client->GetGroupList(h(), "st*", 4));
  // Five repeats follow the first request, each for the same page and pattern. The wait grows by
  // 500000 each time, from 2500000 after the first timeout to 4500000 after the fifth.
  for (int r = 1; r <= 5; ++r) {
    client->onTimedout(h());
    ASSERT_EQ(static_cast<size_t>(r + 1), sent());
    EXPECT_EQ(4u, last().u32(tag("IX")));
    EXPECT_EQ(withNul("st*"), last().field(tag("GW")));
    EXPECT_EQ(2000000 + 500000 * r, client->wait);
  }
  // The sixth timeout sends nothing more. It ends the request and still reports a list, here with
  // the public group alone because no page arrived.
  client->onTimedout(h());
  EXPECT_EQ(6u, sent());
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_EQ(std::vector<std::string>{"public"}, reportedList());
}

}  // namespace
