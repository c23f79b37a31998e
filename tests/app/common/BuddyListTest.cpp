/*
 * Checks how a BuddyList keeps its entries unique, tracks their status, and reads and writes its
 * binary forms. Bytes pass to and from RecordModel, and linesOf turns a list into text so that a
 * mismatch shows whole entries. Ids come from the global nextBuddyId, which carries over from one
 * test to the next, so the tests compare ids with a value read earlier and not with fixed numbers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BuddyList.h"
#include "app/common/RecordModel.h"

namespace {

// The alias is assigned last because setting the peer clears the nickname. An empty group makes a
// direct peer, protocol 4 and not 1.
Buddy rvcp(const char* name, const char* group, const char* alias) {
  Buddy b;
  b.setRvcp(name, group);
  b.nickname = alias;
  return b;
}

Buddy sip(const char* address, const char* alias) {
  Buddy b;
  b.setSip(address);
  b.nickname = alias;
  return b;
}

// The entries as the model prints them.
std::string linesOf(const BuddyList& list) {
  // Id and status are left out: ids differ after each decode, so two lists with the same content
  // could not compare equal if they were printed.
  std::string out;
  for (int i = 0; i < list.count(); ++i) {
    const Buddy& b = *list.at(i);
    out += std::string(b.name.text()) + "|" + b.group.text() + "|" + b.groupPassword.text() + "|" +
           b.nickname.text() + "|" + std::to_string(b.protocol) + "|" + std::to_string(b.panic) +
           "|" + std::to_string(b.redial) + "|" + std::to_string(b.codecMode) + "|" +
           std::to_string(b.minBitrate) + "|" + std::to_string(b.maxBitrate) + "|" +
           std::to_string(b.minDecoderBuffer) + "|" + std::to_string(b.maxDecoderBuffer) + "\n";
  }
  return out;
}

// Bytes the model writes from lines (cut short by cut bytes), the code the list gives
// for them and the entries it kept.
struct ModelCase {
  const char* lines;
  int cut;
  int code;
  // After an error these are the entries read before the failing one, which stay in the list.
  const char* kept;
};

// The reader gets a fresh list and the encoded bytes and returns the code. Both traces are needed,
// since some cases share their lines and differ only in the cut.
template <size_t N, class Read>
void checkModelCases(const char* command, const ModelCase (&cases)[N], Read read) {
  qntest::RecordModel model;
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.lines);
    SCOPED_TRACE(c.cut);
    const std::vector<uint8_t> bytes = model.encode(command, c.lines, c.cut);
    BuddyList list;
    EXPECT_EQ(c.code, read(list, bytes));
    EXPECT_EQ(c.kept, linesOf(list));
  }
}

// Lays the body out behind the command number 25, then skips those four bytes so that decode
// starts at the first entry. An empty body adds no block, because data() of an empty vector may be
// null.
int decodeBytes(BuddyList& list, const std::vector<uint8_t>& body) {
  QNTudpcommMsg msg(0, 16);
  msg.putU32(25);
  if (!body.empty()) msg.putBlock(body.data(), static_cast<int>(body.size()));
  msg.setLength(msg.length());
  msg.skip(4);
  return list.decode(msg);
}

// The code -187 means that the alias is taken and -188 that the peer is already listed. An empty
// alias counts like any other, so at most one entry can go without.
TEST(BuddyList, AddKeepsPeersAliasesAndIdsUnique) {
  BuddyList list;
  const int32_t first = nextBuddyId;
  EXPECT_EQ(-189, list.add(Buddy()));
  EXPECT_EQ(0, list.add(rvcp("studio", "news", "")));
  EXPECT_EQ(first, list.at(0)->id);
  EXPECT_EQ(-187, list.add(sip("a@b", "")));  // a second entry without alias
  EXPECT_EQ(-188, list.add(rvcp("studio", "news", "other")));
  // The group is part of the peer, so the same name in another group is a new entry.
  EXPECT_EQ(0, list.add(rvcp("studio", "sport", "Sport")));
  // The address is still free because its earlier add was refused; only the alias clashes here.
  EXPECT_EQ(-187, list.add(sip("a@b", "Sport")));
  EXPECT_EQ(0, list.add(sip("a@b", "Alice")));
  EXPECT_EQ(3, list.count());
  EXPECT_EQ(first + 1, list.at(1)->id);
  EXPECT_EQ(first + 2, list.at(2)->id);
  // Three adds succeeded and four were refused, so a refused add uses up no id.
  EXPECT_EQ(first + 3, nextBuddyId);
  EXPECT_EQ(nullptr, list.at(3));
  EXPECT_EQ(nullptr, list.at(-1));
}

TEST(BuddyList, UpdateAndRemove) {
  BuddyList list;
  ASSERT_EQ(0, list.add(rvcp("studio", "news", "News")));
  ASSERT_EQ(0, list.add(sip("a@b", "Alice")));
  const int32_t newsId = list.at(0)->id;
  // The copy carries the id, by which update finds the entry to replace; alias and settings are
  // then free to change.
  Buddy changed = *list.at(0);
  changed.nickname = "Newsroom";
  changed.redial = 2;
  EXPECT_EQ(0, list.update(changed));
  EXPECT_STREQ("Newsroom", list.at(0)->nickname.text());
  EXPECT_EQ(2, list.at(0)->redial);

  struct Case {
    Buddy buddy;
    int code;
  };
  Buddy unknownId = changed;
  unknownId.id = 12345678;
  Buddy peerTaken = changed;
  peerTaken.setSip("a@b");
  // The id and a free alias are set after setSip, which clears the alias. The peer is then the one
  // thing that clashes, with the second entry.
  peerTaken.id = newsId;
  peerTaken.nickname = "X";
  Buddy aliasTaken = changed;
  aliasTaken.nickname = "Alice";
  Buddy none;
  // A known id makes the missing peer the cause of -189; with an unknown id the case would not
  // tell the two apart.
  none.id = newsId;
  const Case cases[] = {{none, -189}, {unknownId, -186}, {peerTaken, -188}, {aliasTaken, -187}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.code, list.update(c.buddy));
    // A refused update must leave the stored entry as it was.
    EXPECT_STREQ("Newsroom", list.at(0)->nickname.text());
  }
  BuddyList empty;
  EXPECT_EQ(-186, empty.update(changed));

  // The result is the number of entries removed, so an unknown id gives 0 and not an error code.
  EXPECT_EQ(0, list.removeById(12345678));
  EXPECT_EQ(1, list.removeById(newsId));
  EXPECT_EQ(1, list.count());
  EXPECT_EQ(-1, list.indexOfId(newsId));
}

TEST(BuddyList, LookupsAndStatus) {
  BuddyList list;
  Buddy panic = rvcp("studio", "news", "News");
  panic.panic = 2;
  ASSERT_EQ(0, list.add(panic));
  ASSERT_EQ(0, list.add(rvcp("10.0.0.9", "", "Direct")));
  ASSERT_EQ(0, list.add(sip("a@b", "")));
  // A lookup by peer ignores the alias, and a record without a protocol matches no entry.
  EXPECT_EQ(0, list.indexOf(rvcp("studio", "news", "whatever")));
  EXPECT_EQ(-1, list.indexOf(Buddy()));
  // The empty alias is looked up like any other text and finds the entry that has none. Case
  // counts, as the search for "direct" shows.
  EXPECT_EQ(2, list.indexOfAlias(""));
  EXPECT_EQ(1, list.indexOfAlias("Direct"));
  EXPECT_EQ(-1, list.indexOfAlias("direct"));
  EXPECT_EQ(0, list.indexOfPanic(2));
  // For indexOfPanic 0 is a value to search for, and entry 1 is the first to have it. For
  // findByPanic 0 means no panic number and finds nothing.
  EXPECT_EQ(1, list.indexOfPanic(0));
  EXPECT_EQ(list.at(0), list.findByPanic(2));
  EXPECT_EQ(nullptr, list.findByPanic(0));
  EXPECT_EQ(nullptr, list.findByPanic(3));
  EXPECT_EQ(list.at(1), list.findById(list.at(1)->id));
  EXPECT_EQ(nullptr, list.findById(-1));

  // True is stored as status 2 and false as 1; 0 is left for a peer whose status is unknown.
  EXPECT_EQ(0, list.setPeerStatus("studio", "news", true));
  EXPECT_EQ(0, list.setPeerStatus("10.0.0.9", "", false));
  EXPECT_EQ(-198, list.setPeerStatus("studio", "sport", true));
  // A blank name is refused with -199, while a proper name that is not listed gives -198.
  EXPECT_EQ(-199, list.setPeerStatus(" ", "", true));
  EXPECT_EQ(2, list.statusOf(list.at(0)->id));
  EXPECT_EQ(1, list.statusOf(list.at(1)->id));
  EXPECT_EQ(0, list.statusOf(-5));
  // Going offline turns 2 into 1, whereas clearStatus puts entries back to 0, unknown.
  list.markAllOffline();
  EXPECT_EQ(1, list.at(0)->status);
  list.clearStatus();
  EXPECT_EQ(0, list.at(0)->status);
  EXPECT_EQ(0, list.at(1)->status);
  BuddyList empty;
  EXPECT_EQ(-198, empty.setPeerStatus("studio", "news", true));
}

TEST(BuddyList, TheStatusMessageSetsTheListedPeersAndReportsTheFailingOnes) {
  BuddyList list;
  ASSERT_EQ(0, list.add(rvcp("studio", "news", "News")));
  ASSERT_EQ(0, list.add(rvcp("desk", "news", "Desk")));
  ASSERT_EQ(0, list.add(rvcp("van", "news", "Van")));
  list.markAllOffline();
  // Van starts online so that its 0 at the end proves that the message wipes old statuses before
  // it applies its own.
  ASSERT_EQ(0, list.setPeerStatus("van", "news", true));
  QNTudpcommMsg message(0, 200);
  // An entry is a name, a group and one status byte. The byte 1 becomes status 2 for studio, and 0
  // becomes status 1 for desk.
  message.putString("studio").putString("news").putU8(1);
  message.putString("nobody").putString("news").putU8(1);
  message.putString("desk").putString("news").putU8(0);
  message.putString("van").putString("ne");  // cut: the status is missing
  std::vector<std::string> errors;
  list.applyStatusMessage(message,
                          [&](int code, const QNTastr& name, const QNTastr& group, uint8_t status) {
                            errors.push_back(std::to_string(code) + " " + name.text() + "@" +
                                             group.text() + " " + std::to_string(status));
                          });
  // The unlisted peer is reported and does not stop the reading, since desk after it is still set.
  // The cut entry ends the reading without a report.
  EXPECT_EQ(std::vector<std::string>{"-198 nobody@news 1"}, errors);
  EXPECT_EQ(2, list.at(0)->status);
  EXPECT_EQ(1, list.at(1)->status);
  EXPECT_EQ(0, list.at(2)->status);  // not listed before the cut: unknown
  // A message without entries still resets the statuses, so studio falls from 2 to 0. With nothing
  // to report, the null callback is not needed.
  QNTudpcommMsg empty(0, 8);
  list.applyStatusMessage(empty, nullptr);
  EXPECT_EQ(0, list.at(0)->status);
}

TEST(BuddyList, MessageTwentyFiveReadByTheModel) {
  BuddyList list;
  Buddy a = rvcp("studio", "news", "News");
  a.setGroupPassword("pw");
  a.panic = 1;
  a.redial = 3;
  a.codecMode = 3;
  a.minBitrate = 112;
  a.maxBitrate = 320;
  a.minDecoderBuffer = 100;
  a.maxDecoderBuffer = 5000;
  ASSERT_EQ(0, list.add(a));
  ASSERT_EQ(0, list.add(sip("alice@example.org", "")));
  Buddy c;
  c.setRtp("10.0.0.1:5004");
  c.nickname = "Push \xE4";
  ASSERT_EQ(0, list.add(c));
  QNTudpcommMsg msg(0, 16);
  list.encode(msg);
  qntest::RecordModel model;
  EXPECT_EQ(linesOf(list),
            model.decode("decode-25", msg.payload(), static_cast<size_t>(msg.length())));
  // The literal text is checked as well, since a value lost before encoding would be missing on
  // both sides of the comparison above. Redial and codec mode stay at -1 where they were not set,
  // and the byte outside ASCII passes unchanged.
  EXPECT_EQ(
      "studio|news|pw|News|1|1|3|3|112|320|100|5000\n"
      "alice@example.org||||2|0|-1|-1|0|0|0|0\n"
      "10.0.0.1:5004|||Push \xE4|3|0|-1|-1|0|0|0|0\n",
      linesOf(list));

  BuddyList back;
  // Moves the read position back by its own value, to 0, so that decode starts at the first byte.
  msg.skip(-msg.readPos());
  EXPECT_EQ(0, back.decode(msg));
  EXPECT_EQ(linesOf(list), linesOf(back));
  // The decode must use up the message to its last byte.
  EXPECT_EQ(0, msg.remaining());
}

TEST(BuddyList, MessageTwentyFiveWrittenByTheModel) {
  // Names are trimmed, and a group peer gets the public password when its own is empty or its
  // group is "public". A SIP peer keeps a password as sent, and numbers are not checked against a
  // range. The refusals are -188 for a repeated peer, -187 for a repeated alias even if empty,
  // -197 for protocol 0 or 7, and -194 for a SIP peer with a group.
  const ModelCase cases[] = {
      {"", 0, 0, ""},
      {" studio |news|||1|0|1|-1|7|7|7|7\n", 0, 0, "studio|news|lumbra||1|0|1|-1|7|7|7|7\n"},
      {"studio|public|secret||1|0|0|2|48|64|0|0\n", 0, 0,
       "studio|public|lumbra||1|0|0|2|48|64|0|0\n"},
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nb@c||x|B|2|3|0|0|0|0|0|0\n", 0, 0,
       "a|g|pw|A|1|0|0|0|0|0|0|0\nb@c||x|B|2|3|0|0|0|0|0|0\n"},
      {"a|g|pw|A|1|0|0|0|0|0|0|0\na|g|pw|B|1|0|0|0|0|0|0|0\n", 0, -188,
       "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
      {"a|g|pw||1|0|0|0|0|0|0|0\nb||||2|0|0|0|0|0|0|0\n", 0, -187, "a|g|pw||1|0|0|0|0|0|0|0\n"},
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nb||||7|0|0|0|0|0|0|0\n", 0, -197, "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
      {"a||||0|0|0|0|0|0|0|0\n", 0, -197, ""},
      {"a|g|||2|0|0|0|0|0|0|0\n", 0, -194, ""},
      // Entries cut short: in the numbers, and inside a text (no NUL).
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nb||||2|0|0|0|0|0|0|0\n", 1, -190, "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nb||||2|0|0|0|0|0|0|0\n", 31, -190, "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nlongname||||2|0|0|0|0|0|0|0\n", 38, -190,
       "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
      // Fewer than five bytes left are no entry.
      {"a|g|pw|A|1|0|0|0|0|0|0|0\nb||||2|0|0|0|0|0|0|0\n", 36, 0, "a|g|pw|A|1|0|0|0|0|0|0|0\n"},
  };
  // No expected result contains the seed entry, so the old content must go even when the message
  // is empty or fails.
  checkModelCases("encode-25", cases, [](BuddyList& list, const std::vector<uint8_t>& body) {
    list.add(sip("left@over", "x"));  // replaced by the decode
    return decodeBytes(list, body);
  });
}

TEST(BuddyList, IdsGrowAcrossDecodes) {
  BuddyList list;
  const std::vector<uint8_t> body =
      qntest::RecordModel().encode("encode-25", "a|g|pw|A|1|0|0|0|0|0|0|0\n");
  ASSERT_EQ(0, decodeBytes(list, body));
  const int32_t first = list.at(0)->id;
  ASSERT_EQ(0, decodeBytes(list, body));
  // Decoding the same bytes again gives the entry a new id, so an id kept from before a decode no
  // longer finds it.
  EXPECT_EQ(first + 1, list.at(0)->id);
  EXPECT_EQ(first + 2, nextBuddyId);
}

TEST(BuddyList, MessageNinetySevenReadByTheModel) {
  BuddyList list;
  Buddy a = rvcp("studio", "news", "News");
  a.setGroupPassword("pw");
  ASSERT_EQ(0, list.add(a));
  ASSERT_EQ(0, list.add(sip("alice@example.org", "Alice")));
  Buddy pub = rvcp("desk", "public", "Desk");
  // The public group goes out with the public password, whatever was set here.
  pub.setGroupPassword("ignored");
  ASSERT_EQ(0, list.add(pub));
  ASSERT_EQ(0, list.add(rvcp("10.0.0.1", "", "Direct")));
  QNTudpcommMsg msg(0, 16);
  // Only peers with a group are written, and the result counts them: 2 of the 4 entries, without
  // the SIP and the direct peer.
  EXPECT_EQ(2, list.encodeForTelephony(msg));
  qntest::RecordModel model;
  EXPECT_EQ("studio|news|pw\ndesk|public|lumbra\n",
            model.decode("decode-97", msg.payload(), static_cast<size_t>(msg.length())));
  BuddyList empty;
  QNTudpcommMsg none(0, 16);
  EXPECT_EQ(0, empty.encodeForTelephony(none));
  // An empty list leaves the message at length 0, without even a header.
  EXPECT_EQ(0, none.length());
}

TEST(BuddyList, VersionTwoFileWrittenByTheModel) {
  // The first line is the version, and 1 is refused with -1. Entries have only six fields here, so
  // redial and codec mode come out as -1 and the bitrate and buffer limits as 0. The three cuts
  // all fall within the second entry, so they give -190 and keep the first.
  const ModelCase cases[] = {
      {"2\n", 0, 0, ""},
      {"1\na|g|pw|A|1|0\n", 0, -1, ""},
      {"2\na|g|pw|A|1|4\nb@c||x|B|2|0\n", 0, 0,
       "a|g|pw|A|1|4|-1|-1|0|0|0|0\nb@c||x|B|2|0|-1|-1|0|0|0|0\n"},
      {"2\na|g||A|1|0\nd|public|x|D|1|0\n", 0, 0,
       "a|g|lumbra|A|1|0|-1|-1|0|0|0|0\nd|public|lumbra|D|1|0|-1|-1|0|0|0|0\n"},
      {"2\na|g|pw|A|1|4\na|g|pw|B|1|0\n", 0, -188, "a|g|pw|A|1|4|-1|-1|0|0|0|0\n"},
      {"2\na|g|pw|A|1|4\nb||||9|0\n", 0, -197, "a|g|pw|A|1|4|-1|-1|0|0|0|0\n"},
      {"2\na|g|pw|A|1|4\nb||||2|0\n", 1, -190, "a|g|pw|A|1|4|-1|-1|0|0|0|0\n"},
      {"2\na|g|pw|A|1|4\nb||||2|0\n", 9, -190, "a|g|pw|A|1|4|-1|-1|0|0|0|0\n"},
      {"2\na|g|pw|A|1|4\nbb||||2|0\n", 12, -190, "a|g|pw|A|1|4|-1|-1|0|0|0|0\n"},
  };
  // The version 1 case also expects an empty list, so the seed entry must go before or despite
  // that refusal.
  checkModelCases("encode-v2", cases, [](BuddyList& list, const std::vector<uint8_t>& file) {
    list.add(sip("left@over", "x"));  // replaced by the load
    return list.loadV2(file.data(), file.size());
  });
  BuddyList list;
  // Two bytes are too short for a version, although the first one is 2. A null pointer with size 0
  // ends the same way.
  const uint8_t shortVersion[] = {2, 0};
  EXPECT_EQ(-1, list.loadV2(shortVersion, sizeof shortVersion));
  EXPECT_EQ(-1, list.loadV2(nullptr, 0));
}

}  // namespace
