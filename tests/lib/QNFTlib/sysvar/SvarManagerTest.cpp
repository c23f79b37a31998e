// The variable manager: registration and lookup, decoding received lists with echo
// suppression, and the lists it writes for sending.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/QNTsvarBlock.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "SvarTestSupport.h"

using svartest::bytesOf;
using svartest::le32;
using svartest::messageOf;

namespace {

struct RecordingAgent : QNTsvarManager::Agent {
  // Notes the refused variable and which of its two keys was taken, so that tests can tell an id
  // clash from a name clash.
  void onDuplicate(QNTsvarManager&, QNTsvarBase* variable, int32_t idTaken,
                   bool nameTaken) override {
    duplicates.emplace_back(variable, idTaken, nameTaken);
  }
  void onBadId(QNTsvarManager&, int32_t id, int code) override { badIds.emplace_back(id, code); }
  std::vector<std::tuple<QNTsvarBase*, int32_t, bool>> duplicates;
  std::vector<std::pair<int32_t, int>> badIds;
};

// The cast keeps the bit pattern, so -3 goes out as FD FF FF FF.
std::string signedItem(int32_t id, int32_t v) {
  return le32(id) + le32(108) + le32(static_cast<uint32_t>(v));
}
std::string unsignedItem(int32_t id, uint32_t v) { return le32(id) + le32(117) + le32(v); }
// The NUL is added as a character, because adding the literal "\0" would append nothing.
std::string textItem(int32_t id, const std::string& text) {
  return le32(id) + le32(115) + text + '\0';
}
std::string blockItem(int32_t id, const std::string& bytes) {
  return le32(id) + le32(98) + le32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// One variable of each type, registered: 10 'l', 20 'u', 30 's', 40 'b' (size 3).
class SvarManagerTest : public ::testing::Test {
 protected:
  // The block has registered itself by the time this body runs, through the manager passed to its
  // constructor. The other three are added here, after the agent is set. The list type is spelled
  // out because the three addresses have different types.
  SvarManagerTest() {
    manager.setAgent(&agent);
    for (QNTsvarBase* v : std::initializer_list<QNTsvarBase*>{&s, &u, &t})
      EXPECT_EQ(manager.addVar(v, 0, false), 1);
  }

  // badId keeps its value between calls, so a test that checks it more than once may have to reset
  // it to -1 first.
  int decode(const std::string& bytes, bool keep = false,
             QNTsvarManager::Vardesc* table = nullptr) {
    auto m = messageOf(bytes);
    return manager.decode(*m, badId, keep, table);
  }

  RecordingAgent agent;
  // Stands before the variables because b needs a constructed manager. Members are destroyed in
  // reverse order, so the variables go before the manager, and the manager before its agent.
  QNTsvarManager manager;
  QNTsvarSlong s{10, "SIGNED"};
  QNTsvarUlong u{20, "UNSIGNED"};
  QNTsvarString t{30, "TEXT"};
  QNTsvarBlock b{&manager, 40, 3, "BLOCK", nullptr};
  int32_t badId = -1;
};

// A received value must not be marked as changed, or the next send would return it to where it
// came from.
TEST_F(SvarManagerTest, ReceivedItemIsAppliedButNotEchoed) {
  EXPECT_EQ(decode(signedItem(10, -3)), 1);
  EXPECT_EQ(s.get(), -3);
  EXPECT_FALSE(s.isChanged());
  EXPECT_EQ(manager.changedCount(), 0);
  auto out = svartest::message();
  EXPECT_EQ(manager.encodeChanged(*out, true), 0);
  EXPECT_EQ(out->length(), 0);
}

TEST_F(SvarManagerTest, KeepChangesQueuesTheReceivedChange) {
  EXPECT_EQ(decode(signedItem(10, -3), true), 1);
  EXPECT_TRUE(s.isChanged());
  EXPECT_EQ(manager.changedCount(), 1);
  EXPECT_EQ(decode(signedItem(10, -3), true), 1);  // unchanged: not queued again
  EXPECT_EQ(manager.changedCount(), 1);
}

TEST_F(SvarManagerTest, DecodesAListOfEveryType) {
  EXPECT_EQ(
      decode(signedItem(10, 7) + unsignedItem(20, 8) + textItem(30, "nine") + blockItem(40, "ten")),
      4);
  EXPECT_EQ(s.get(), 7);
  EXPECT_EQ(u.get(), 8u);
  EXPECT_STREQ(t.get().text(), "nine");
  // "ten" is 74 65 6E in hex.
  EXPECT_STREQ(b.getText().text(), "74656E");
  EXPECT_EQ(manager.changedCount(), 0);
  EXPECT_TRUE(manager.changedNotQueued().count() == 0);
}

// The known item behind the unknown one shows that reading goes on exactly at the next id: the
// text item takes 16 bytes, the block "abc" 15 and a number 12. The result 1 counts just the
// applied item, and skipping is not reported to the agent.
TEST_F(SvarManagerTest, UnknownIdsAreSkippedWhole) {
  const std::string unknown[] = {signedItem(99, 1), unsignedItem(98, 2), textItem(97, "skip me"),
                                 blockItem(96, "abc"), blockItem(95, "")};
  for (const std::string& item : unknown) {
    SCOPED_TRACE(item.size());
    EXPECT_EQ(decode(item + signedItem(10, static_cast<int32_t>(item.size()))), 1);
    EXPECT_EQ(s.get(), static_cast<int32_t>(item.size()));
  }
  EXPECT_TRUE(agent.badIds.empty());
}

// An unknown item can be skipped only when its length can be worked out. That fails for an unknown
// type word, for block counts larger than what is left, and for a number cut to one byte.
TEST_F(SvarManagerTest, BadItemsOfUnknownIdsStopDecoding) {
  const struct {
    std::string bytes;
    int result;
  } table[] = {
      {le32(91) + le32(120) + le32(0), QNNsvarError::kUnknownType},
      {le32(92) + le32(98) + le32(0xFFFFFFFFu) + "xxxx", QNNsvarError::kBadLength},
      {le32(93) + le32(98) + le32(50) + "short", QNNsvarError::kBadLength},
      {le32(94) + le32(108) + "\x01", QNNsvarError::kBadLength},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.result);
    badId = -1;
    EXPECT_EQ(decode(signedItem(10, 5) + row.bytes), row.result);
    // The ids follow the row index, so the third row must report 93.
    EXPECT_EQ(badId, 91 + (&row - table));
    EXPECT_EQ(s.get(), 5);  // the item before stays applied
  }
}

// A text item without its NUL must not make its bytes be read as items of their own:
// the decoding stops at that item's id.
TEST_F(SvarManagerTest, TextWithoutNulHidesNoFurtherItems) {
  // Split in two because "\x01A" would be read as one longer hex escape.
  const std::string looksLikeItems =
      "AAAAlll\x01"
      "ABCDEFGH";
  EXPECT_EQ(decode(signedItem(10, 2) + le32(97) + le32(115) + looksLikeItems),
            QNNsvarError::kBadLength);
  EXPECT_EQ(badId, 97);
  // The same bytes under a known id give another code: here the variable refuses the item and the
  // manager answers kTypeMismatch, while for an unknown id the skipping fails with kBadLength.
  EXPECT_EQ(decode(le32(30) + le32(115) + looksLikeItems), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(badId, 30);
  EXPECT_EQ(s.get(), 2);
  EXPECT_STREQ(t.get().text(), "");
  EXPECT_FALSE(t.isChanged());
}

TEST_F(SvarManagerTest, BlockThatLiesAboutItsSizeStoresNothing) {
  // The count 3 fits the block but only two bytes follow. Further down "wxyz" is complete but one
  // byte too long for the fixed size of 3. Both leave the stored bytes as they were.
  EXPECT_EQ(decode(le32(40) + le32(98) + le32(3) + "ab"), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(badId, 40);
  EXPECT_STREQ(b.getText().text(), "000000");
  EXPECT_EQ(decode(blockItem(40, std::string("ab\0", 3))), 1);
  EXPECT_STREQ(b.getText().text(), "616200");
  badId = -1;
  EXPECT_EQ(decode(blockItem(40, "wxyz")), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(badId, 40);
  EXPECT_STREQ(b.getText().text(), "616200");
  EXPECT_EQ(manager.changedCount(), 0);
}

TEST_F(SvarManagerTest, ShortMessagesApplyNothing) {
  // An id and a type word take 8 bytes. Up to that length there is no value to read, and the
  // result is 0 and not an error.
  for (size_t n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(decode(signedItem(10, 1).substr(0, n)), 0);
  }
  EXPECT_EQ(s.get(), 0);
  // 9 to 11 bytes: a known variable refuses the cut value and keeps its own.
  EXPECT_EQ(decode(signedItem(10, 1).substr(0, 10)), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(s.get(), 0);
}

TEST_F(SvarManagerTest, TypeMismatchReportsTheId) {
  // Decoding ends at the signed item for the unsigned variable 20: the 4 before it stays applied
  // and the 6 behind it is not reached.
  EXPECT_EQ(decode(signedItem(10, 4) + signedItem(20, 5) + signedItem(10, 6)),
            QNNsvarError::kTypeMismatch);
  EXPECT_EQ(badId, 20);
  EXPECT_EQ(s.get(), 4);
  EXPECT_EQ(u.get(), 0u);
}

// Receiving clears the changed flag but does not take the variable out of the queue. The value is
// read when the list is written, so the received 2 goes out and not the 1 that was queued.
TEST_F(SvarManagerTest, ReceivedValueOfAQueuedVariableGoesOutAtTheNextSend) {
  s.setValue(1);
  ASSERT_EQ(manager.changedCount(), 1);
  EXPECT_EQ(decode(signedItem(10, 2)), 1);
  EXPECT_FALSE(s.isChanged());
  EXPECT_EQ(manager.changedCount(), 1);
  auto out = svartest::message();
  EXPECT_EQ(manager.encodeChanged(*out, true), 1);
  EXPECT_EQ(bytesOf(*out), signedItem(10, 2));
  EXPECT_EQ(manager.changedCount(), 0);
}

TEST_F(SvarManagerTest, OwnChangesAreQueuedAndSentInOrder) {
  u.setValue(5);
  t.setValue("x");
  s.setValue(-1);
  // A second change of u keeps its first place in the queue, and the item carries the latest value
  // 6.
  u.setValue(6);
  b.setByte(2, 9);
  auto out = svartest::message();
  // With false the queue and the flags survive the encoding, until clearChanged() drops them.
  EXPECT_EQ(manager.encodeChanged(*out, false), 4);
  EXPECT_EQ(bytesOf(*out), unsignedItem(20, 6) + textItem(30, "x") + signedItem(10, -1) +
                               blockItem(40, std::string("\0\0\x09", 3)));
  EXPECT_TRUE(u.isChanged());
  EXPECT_EQ(manager.changedCount(), 4);
  EXPECT_EQ(manager.clearChanged(), 4);
  EXPECT_FALSE(u.isChanged());
}

TEST_F(SvarManagerTest, TableTellsWhatWasReceivedAndChanged) {
  // The entry with state -1 ends the table. Variable 10 receives the 0 it already had and counts
  // as unchanged, 20 goes from 0 to 3 and counts as changed, and 30 is not in the message, so its
  // entry is not touched.
  QNTsvarManager::Vardesc table[] = {
      {10, 0, nullptr}, {20, 0, nullptr}, {30, 0, nullptr}, {0, -1, nullptr}};
  EXPECT_EQ(decode(signedItem(10, 0) + unsignedItem(20, 3), false, table), 2);
  EXPECT_EQ(table[0].state, QNTsvarManager::kStateUnchanged);
  EXPECT_EQ(table[0].variable, &s);
  EXPECT_EQ(table[1].state, QNTsvarManager::kStateChanged);
  EXPECT_EQ(table[1].variable, &u);
  EXPECT_EQ(table[2].state, 0);
  EXPECT_EQ(table[2].variable, nullptr);
}

// Corrected values (kCorrected) count as success; an own handler may consume items.
class CorrectingManager : public QNTsvarManager {
 public:
  // The id has been read before this call. A result of 1 says that the item was consumed and
  // counts it as handled, while a negative code ends the decoding with that code.
  int onUnknownVariable(int32_t id, QNTudpcommMsg& message) override {
    if (id == 500) return QNNsvarError::kUnknownId;
    if (id != 400) return 0;
    uint32_t word = 0;
    // The first word is the type and is overwritten by the second, the value.
    message.getU32(word);
    message.getU32(word);
    consumed = word;
    return 1;
  }
  uint32_t consumed = 0;
};

class Clamped : public QNTsvarSlong {
 public:
  using QNTsvarSlong::QNTsvarSlong;
  // Stores a usable value and still returns a code other than 0, so decode() has to tell a
  // correction from a failure.
  int set(int32_t v) override {
    int code = v > 10 ? QNNsvarError::kCorrected : 0;
    QNTsvarSlong::set(v > 10 ? 10 : v);
    return code;
  }
};

TEST(SvarManagerHooks, CorrectedValuesAndOwnUnknownHandler) {
  CorrectingManager manager;
  Clamped c(1, "C");
  ASSERT_EQ(manager.addVar(&c, 0, false), 1);
  int32_t badId = 0;
  auto m = messageOf(signedItem(1, 50) + unsignedItem(400, 77) + signedItem(1, 3));
  // Two items for variable 1 and the one taken by the handler make 3. The 50 was stored as 10
  // before the 3 replaced it.
  EXPECT_EQ(manager.decode(*m, badId, false, nullptr), 3);
  EXPECT_EQ(manager.consumed, 77u);
  EXPECT_EQ(c.get(), 3);
  m = messageOf(signedItem(1, 50) + unsignedItem(500, 1));
  EXPECT_EQ(manager.decode(*m, badId, false, nullptr), QNNsvarError::kUnknownId);
  EXPECT_EQ(badId, 500);
  EXPECT_EQ(c.get(), 10);
}

// Refused variables leave the lists as they were: the count stays 4, and the id and the name still
// lead to their first owners. The agent gets one report per clash, with both marks set when id and
// name are taken by different variables.
TEST_F(SvarManagerTest, DuplicatesAndBadIdsAreRefused) {
  QNTsvarSlong sameId(10, "OTHER");
  QNTsvarSlong sameName(11, "TEXT");
  QNTsvarSlong both(20, "SIGNED");
  QNTsvarSlong negative(-4, "NEG");
  EXPECT_EQ(manager.addVar(&sameId, 0, false), 0);
  EXPECT_EQ(manager.addVar(&sameName, 0, false), 0);
  EXPECT_EQ(manager.addVar(&both, 0, false), 0);
  EXPECT_EQ(manager.addVar(&negative, 0, false), 0);
  ASSERT_EQ(agent.duplicates.size(), 3u);
  EXPECT_EQ(agent.duplicates[0], std::make_tuple(static_cast<QNTsvarBase*>(&sameId), 1, false));
  EXPECT_EQ(agent.duplicates[1], std::make_tuple(static_cast<QNTsvarBase*>(&sameName), 0, true));
  EXPECT_EQ(agent.duplicates[2], std::make_tuple(static_cast<QNTsvarBase*>(&both), 1, true));
  EXPECT_EQ(agent.badIds,
            (std::vector<std::pair<int32_t, int>>{{-4, QNTsvarManager::kBadIdNegative}}));
  EXPECT_EQ(manager.count(), 4);
  EXPECT_EQ(manager.findById(10), &s);
  EXPECT_EQ(manager.findByName("TEXT"), &t);

  QNTsvarUlong registering(21, "");
  EXPECT_EQ(registering.attach(&manager, -2, "X"), 0);
  // The refused id does not undo the link: the variable still points to the manager it was
  // attached to.
  EXPECT_EQ(registering.manager(), &manager);
  EXPECT_EQ(agent.badIds.back(), std::make_pair(-2, QNTsvarManager::kBadIdNegative));
}

TEST_F(SvarManagerTest, LookupsByIdAndName) {
  QNTsvarSlong lower(5, "signed");
  QNTsvarSlong unnamed(50, "");
  QNTsvarSlong unnamed2(51, "");
  // With true as the last argument, options 3 stay 3, and the options 1 of the variable flagged
  // below read back as 3.
  ASSERT_EQ(manager.addVar(&lower, 3, true), 1);
  ASSERT_EQ(manager.addVar(&unnamed, 0, false), 1);
  ASSERT_EQ(manager.addVar(&unnamed2, 0, false), 1);  // empty names never collide
  EXPECT_EQ(lower.options(), 3);
  QNTsvarSlong flagged(6, "");
  manager.addVar(&flagged, 1, true);
  EXPECT_EQ(flagged.options(), 3);
  // Names are compared with their case, so "signed" and "SIGNED" can be registered side by side
  // and "Signed" finds neither. An empty name finds nothing, although two unnamed variables are
  // registered.
  EXPECT_EQ(manager.findByName("signed"), &lower);
  EXPECT_EQ(manager.findByName("SIGNED"), &s);
  EXPECT_EQ(manager.findByName("Signed"), nullptr);
  EXPECT_EQ(manager.findByName(""), nullptr);
  EXPECT_EQ(manager.findById(5), &lower);
  EXPECT_EQ(manager.findById(40), &b);
  EXPECT_EQ(manager.findById(41), nullptr);
  EXPECT_EQ(manager.findById(-1), nullptr);
}

TEST_F(SvarManagerTest, TypedGets) {
  s.set(-9);
  u.set(9);
  t.set("nine");
  int32_t sv = 0;
  uint32_t uv = 0;
  QNTastr tv;
  EXPECT_EQ(manager.getSlong(10, sv), 0);
  EXPECT_EQ(sv, -9);
  EXPECT_EQ(manager.getUlong(20, uv), 0);
  EXPECT_EQ(uv, 9u);
  EXPECT_EQ(manager.getString(30, tv), 0);
  EXPECT_STREQ(tv.text(), "nine");
  // A wrong type and an unknown id have different codes, and just the unknown id 77 is reported to
  // the agent.
  EXPECT_EQ(manager.getSlong(20, sv), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(manager.getUlong(40, uv), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(manager.getString(10, tv), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(manager.getSlong(77, sv), QNNsvarError::kUnknownId);
  EXPECT_EQ(agent.badIds,
            (std::vector<std::pair<int32_t, int>>{{77, QNTsvarManager::kBadIdLookup}}));
}

TEST_F(SvarManagerTest, EncodeAllRequestedAndOne) {
  s.set(1);
  // Empties the change list first, to show that encodeAll() writes unchanged variables too. They
  // come out by ascending id, although the block was registered first.
  manager.clearChanged();
  auto all = svartest::message();
  manager.encodeAll(*all);
  EXPECT_EQ(bytesOf(*all), signedItem(10, 1) + unsignedItem(20, 0) + textItem(30, "") +
                               blockItem(40, std::string(3, '\0')));

  // A request is a plain row of ids, answered in its own order: 30 before 10. The unknown 99 is
  // reported and passed over, and the two bytes at the end are too few for an id and are ignored.
  auto request = messageOf(le32(30) + le32(99) + le32(10) + "xy");
  auto reply = svartest::message();
  EXPECT_EQ(manager.encodeRequested(*request, *reply), 1);
  EXPECT_EQ(bytesOf(*reply), textItem(30, "") + signedItem(10, 1));
  EXPECT_EQ(agent.badIds,
            (std::vector<std::pair<int32_t, int>>{{99, QNTsvarManager::kBadIdRequested}}));
  auto tiny = messageOf("abc");
  EXPECT_EQ(manager.encodeRequested(*tiny, *reply), 0);

  auto one = svartest::message();
  EXPECT_EQ(manager.encodeOne(20, *one), 1);
  // An unknown id writes nothing, so the message still holds the single item of variable 20.
  EXPECT_EQ(manager.encodeOne(21, *one), 0);
  EXPECT_EQ(bytesOf(*one), unsignedItem(20, 0));
  EXPECT_EQ(agent.badIds.back(), std::make_pair(21, QNTsvarManager::kBadIdLookup));
}

TEST_F(SvarManagerTest, ChangedButNotQueued) {
  QNTsvarSlong late(71, "");
  QNTsvarSlong later(70, "");
  late.set(1);  // flagged before it had a manager: queued nowhere
  later.set(1);
  manager.addVar(&late, 0, false);
  manager.addVar(&later, 0, false);
  u.setValue(4);
  // The ids come back in ascending order, 70 before 71, although 71 was added first. Variable 20
  // is missing because its change was made under the manager and is therefore queued.
  QNTvector2<int32_t> ids = manager.changedNotQueued();
  ASSERT_EQ(ids.count(), 2);
  EXPECT_EQ(*ids.at(0), 70);
  EXPECT_EQ(*ids.at(1), 71);
  EXPECT_EQ(manager.changedCount(), 1);
  // Once queued by hand, 71 leaves the result and just 70 remains.
  manager.queueChanged(&late);
  EXPECT_EQ(manager.changedNotQueued().count(), 1);
}

}  // namespace
