// The lean variable manager: its sorted table, decode results and error ids, the
// changed and updated flags, the lists it writes, the typed getters and the item
// writers and readers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/lean/QNTsvarLean.h"
#include "SvarTestSupport.h"

using svartest::bytesOf;
using svartest::le32;
using svartest::messageOf;

namespace {

// Checks the lean manager by comparing its output and results with items assembled byte by byte.
// Variables register with a manager by id; decode hands each incoming item to the matching
// variable or to the unknown-variable handler, and returns a count or a negative code. Two flags
// are kept apart throughout: updated, raised by received values that differ, and changed, raised
// by local sets and consumed by encodeChanged. The static item writers and readers are tested
// without a manager, and the last test compares the codes with those of the other variable family.
std::string signedItem(int32_t id, int32_t v) {
  return le32(id) + le32('l') + le32(static_cast<uint32_t>(v));
}
std::string unsignedItem(int32_t id, uint32_t v) { return le32(id) + le32('u') + le32(v); }
std::string textItem(int32_t id, const std::string& text) {
  return le32(id) + le32('s') + text + '\0';
}
// The length word precedes the bytes, so a block may contain zeros, unlike a text.
std::string blockItem(int32_t id, const std::string& bytes) {
  return le32(id) + le32('b') + le32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// Walks the table by index, so the result shows the manager's own order rather than the order of
// registration.
std::vector<int32_t> tableIds(const lean::QNTsvarManager& m) {
  std::vector<int32_t> ids;
  for (int i = 0; i < m.count(); ++i) ids.push_back(m.recordAt(i)->id);
  return ids;
}

// A store like the configuration store's: no variables, every item taken by the
// unknown-variable handler through the item readers.
class ReadingStore : public lean::QNTsvarManager {
 public:
  // Called with the id already consumed and the cursor on the type letter. A positive return
  // counts the item as handled, 0 leaves it to decode to skip, and a negative one ends the decode
  // with that value.
  int onUnknownVariable(int32_t id, QNTudpcommMsg& msg) override {
    if (id == 900) return -77;
    if (id >= 500) return 0;
    const int start = msg.readPos();
    uint32_t type = 0;
    msg.getU32(type);
    // Steps back by the four bytes just peeked, because the item readers check the type letter
    // themselves.
    msg.skip(start - msg.readPos());
    // Stays 0 for a type with no branch below, with the cursor back on the type letter so that
    // decode can skip the item.
    int ok = 0;
    if (type == 's') {
      QNTastr t;
      ok = readString(msg, t);
      texts.push_back(t.text());
    } else if (type == 'l') {
      int32_t v = 0;
      ok = readSlong(msg, v);
      numbers.push_back(v);
    } else if (type == 'u') {
      uint32_t v = 0;
      ok = readUlong(msg, v);
      // Widened to 64 bits so that signed and unsigned values fit in one list unchanged.
      numbers.push_back(static_cast<int64_t>(v));
    }
    return ok;
  }
  std::vector<std::string> texts;
  std::vector<int64_t> numbers;
};

TEST(LeanSvarManager, RegistrationKeepsIdsSortedAndRefusesDuplicates) {
  lean::QNTsvarManager m;
  // Ids arrive out of order, with 5 twice and one negative; the comparison is signed, so -4 comes
  // first.
  lean::QNTsvarSlong a(&m, 7), b(&m, 3), c(&m, 5), d(&m, 5), e(&m, -4);
  lean::QNTsvarSlong late;
  late.attach(&m, 1);
  late.attach(&m, 9);  // attached already: nothing happens
  EXPECT_EQ(tableIds(m), (std::vector<int32_t>{-4, 1, 3, 5, 7}));
  EXPECT_EQ(m.duplicates(), 1);
  EXPECT_EQ(late.id(), 1);
  c.set(11);
  // The refused duplicate still holds a value of its own, but a lookup by id does not reach it.
  d.set(22);
  int32_t v = 0;
  EXPECT_EQ(m.getSlong(5, v), 0);
  EXPECT_EQ(v, 11);  // the first registration of 5 stays
}

// A result of 0 or more counts the registered variables that took an item; skipped items do not
// count. A registered variable refusing its item gives -1, an unknown type letter or unterminated
// text of an unknown id gives -2, and an unknown block with negative length gives -3.
TEST(LeanSvarManager, DecodeResultsAndErrorIds) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    // Set for -1 and -2 only; the -3 case leaves it at -1.
    int32_t errorId;
  };
  // Decoding goes on only while more than 8 bytes remain, as the shortest item, an empty text,
  // takes 4 + 4 + 1 = 9. An unknown block claiming 100 bytes with 3 present is skipped to the end
  // of the message and gives 0.
  const std::vector<Case> cases = {
      {"eight bytes or fewer", le32(1) + le32('l'), 0, -1},
      {"registered items", signedItem(1, 4) + textItem(2, "x") + blockItem(3, "abcd"), 3, -1},
      {"trailing 8 bytes ignored", signedItem(1, 4) + le32(2) + le32('s'), 1, -1},
      {"registered refuses type", signedItem(1, 4) + unsignedItem(2, 9) + signedItem(1, 5), -1, 2},
      {"block of another length", blockItem(3, "abcdef"), -1, 3},
      {"unknown skipped",
       unsignedItem(40, 1) + textItem(41, "skip") + blockItem(42, "zz") + signedItem(1, 4), 1, -1},
      {"unknown type letter", signedItem(1, 4) + le32(43) + le32('x') + le32(0), -2, 43},
      {"unknown negative block", le32(44) + le32('b') + le32(0xffffffffu) + "abc", -3, -1},
      {"unknown block clamped", le32(45) + le32('b') + le32(100) + "abc", 0, -1},
      {"unknown text without NUL", le32(46) + le32('s') + "abcdefgh", -2, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lean::QNTsvarManager m;
    lean::QNTsvarSlong s(&m, 1);
    lean::QNTsvarString t(&m, 2);
    // The block's length is fixed at 4 here, which is why the six-byte item for id 3 is refused.
    lean::QNTsvarBlock b(4, &m, 3);
    auto msg = messageOf(c.bytes);
    EXPECT_EQ(m.decode(*msg), c.result);
    EXPECT_EQ(m.errorId(), c.errorId);
    // Holds for the failing rows as well, where an earlier item may already have been applied.
    EXPECT_FALSE(m.isDirty());
  }
}

// Received values are compared with the held ones before updated is raised, but the count includes
// equal ones: the first message gives 3 with no flag set.
TEST(LeanSvarManager, DecodedValuesSetUpdatedButNeverMarkForSending) {
  lean::QNTsvarManager m;
  lean::QNTsvarSlong s(&m, 1);
  lean::QNTsvarUlong u(&m, 2);
  lean::QNTsvarString t(&m, 3);
  lean::QNTsvarBlock b(3, &m, 4);
  auto same = messageOf(signedItem(1, 0) + unsignedItem(2, 0) + textItem(3, ""));
  EXPECT_EQ(m.decode(*same), 3);
  EXPECT_FALSE(s.updated(false));
  EXPECT_FALSE(u.updated(false));
  EXPECT_FALSE(t.updated(false));
  auto other = messageOf(signedItem(1, -8) + unsignedItem(2, 4000000000u) + textItem(3, "eth0") +
                         blockItem(4, "xyz"));
  EXPECT_EQ(m.decode(*other), 4);
  EXPECT_EQ(s.get(), -8);
  EXPECT_EQ(u.get(), 4000000000u);
  EXPECT_STREQ(t.get().text(), "eth0");
  EXPECT_EQ(b.getByte(2), 'z');
  // Passing true clears the flag after reading it, so the next query is false; passing false
  // leaves it standing.
  EXPECT_TRUE(s.updated(true));
  EXPECT_FALSE(s.updated(false));
  EXPECT_TRUE(u.updated(false));
  EXPECT_TRUE(t.updated(false));
  auto out = svartest::message();
  EXPECT_EQ(m.encodeChanged(*out), 0);
  EXPECT_EQ(out->length(), 0);
}

// A local set marks the variable without comparing values. The sets run in the order 9, 4, 6, and
// the output is ordered 4, 6, 9.
TEST(LeanSvarManager, LocalSetsMarkEvenEqualValuesAndEncodeChangedSendsThemInIdOrder) {
  lean::QNTsvarManager m;
  lean::QNTsvarString t(&m, 9);
  lean::QNTsvarSlong s(&m, 4);
  lean::QNTsvarBlock b(2, &m, 6);
  lean::QNTsvarSlong quiet(&m, 5);
  t.set("a");
  s.set(0);  // the value it holds already
  b.setByte(1, 0x7f);
  b.setByte(2, 1);  // outside: ignored
  EXPECT_EQ(b.getByte(-1), 0);
  EXPECT_EQ(b.getByte(2), 0);
  auto out = svartest::message();
  EXPECT_EQ(m.encodeChanged(*out), 3);
  // The block's first byte is zero, so the literal needs its explicit length of 2.
  EXPECT_EQ(bytesOf(*out), signedItem(4, 0) + le32(6) + le32('b') + le32(2) +
                               std::string("\0\x7f", 2) + textItem(9, "a"));
  out->setLength(0);
  // The first encodeChanged cleared the flags it sent, so a second call finds nothing.
  EXPECT_EQ(m.encodeChanged(*out), 0);
  quiet.markChanged();
  s.set(3);
  // Returns how many flags it dropped: quiet, marked without a new value, and s.
  EXPECT_EQ(m.clearChanged(), 2);
  EXPECT_EQ(m.clearChanged(), 0);
  EXPECT_EQ(m.encodeChanged(*out), 0);
}

TEST(LeanSvarManager, AllRequestedAndOne) {
  lean::QNTsvarManager m;
  lean::QNTsvarUlong u(&m, 2);
  lean::QNTsvarSlong s(&m, 1);
  s.set(-1);
  u.set(7);
  auto all = svartest::message();
  m.encodeAll(*all);
  EXPECT_EQ(bytesOf(*all), signedItem(1, -1) + unsignedItem(2, 7));
  EXPECT_TRUE(m.isDirty());  // flags untouched
  // A request is a bare list of id words. Unknown id 77 is passed over, and the three trailing
  // bytes are too short for another id.
  auto request = messageOf(le32(2) + le32(77) + le32(1) + "xyz");
  auto reply = svartest::message();
  // The result is 1 although two items are written, so it is not a count. The reply follows the
  // order of the request, 2 before 1, not the order of the table.
  EXPECT_EQ(m.encodeRequested(*request, *reply), 1);
  EXPECT_EQ(bytesOf(*reply), unsignedItem(2, 7) + signedItem(1, -1));
  auto one = svartest::message();
  // An unknown id gives 0 and writes nothing, as the comparison of the whole message below
  // confirms.
  EXPECT_EQ(m.encodeOne(3, *one), 0);
  EXPECT_EQ(m.encodeOne(1, *one), 1);
  EXPECT_EQ(bytesOf(*one), signedItem(1, -1));
}

// The getters return 0 on success, -2 when the variable has another type and -1 when no variable
// has the id.
TEST(LeanSvarManager, TypedGetters) {
  lean::QNTsvarManager m;
  lean::QNTsvarSlong s(&m, 1);
  lean::QNTsvarUlong u(&m, 2);
  lean::QNTsvarString t(&m, 3);
  s.set(-42);
  u.set(42);
  t.set("Storage");
  int32_t l = 0;
  uint32_t ul = 0;
  QNTastr text;
  struct Case {
    int got;
    int expected;
  };
  // The braced list is evaluated from left to right, so the failing calls run after the successful
  // ones. The value checks after the loop therefore also prove that a failed getter leaves its
  // output alone.
  const Case cases[] = {
      {m.getSlong(1, l), 0},  {m.getUlong(2, ul), 0},     {m.getString(3, text), 0},
      {m.getSlong(2, l), -2}, {m.getUlong(3, ul), -2},    {m.getString(1, text), -2},
      {m.getSlong(8, l), -1}, {m.getString(8, text), -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].got, cases[i].expected);
  }
  EXPECT_EQ(l, -42);
  EXPECT_EQ(ul, 42u);
  EXPECT_STREQ(text.text(), "Storage");
  for (int i = 0; i < 3; ++i) {
    // Reset on each pass, so that a repeated lookup has to write the value again.
    l = 0;
    EXPECT_EQ(m.getSlong(1, l), 0);
    EXPECT_EQ(l, -42);
  }
}

TEST(LeanSvarManager, ItemWritersAndReadersRoundTrip) {
  auto msg = svartest::message();
  const uint8_t bytes[3] = {1, 2, 0xff};
  lean::QNTsvarManager::writeString(*msg, 10, "dhcp");
  lean::QNTsvarManager::writeSlong(*msg, 11, -3);
  lean::QNTsvarManager::writeUlong(*msg, 12, 3000000000u);
  lean::QNTsvarManager::writeBlock(*msg, 13, bytes, 3);
  EXPECT_EQ(bytesOf(*msg), textItem(10, "dhcp") + signedItem(11, -3) +
                               unsignedItem(12, 3000000000u) + blockItem(13, "\x01\x02\xff"));
  uint32_t id = 0;
  QNTastr text;
  int32_t l = 0;
  uint32_t u = 0;
  uint8_t block[3] = {};
  // The readers start at the type letter, so the caller has to consume the id before each one.
  ASSERT_TRUE(msg->getU32(id));
  EXPECT_EQ(lean::QNTsvarManager::readString(*msg, text), 1);
  msg->getU32(id);
  EXPECT_EQ(lean::QNTsvarManager::readSlong(*msg, l), 1);
  msg->getU32(id);
  EXPECT_EQ(lean::QNTsvarManager::readUlong(*msg, u), 1);
  msg->getU32(id);
  EXPECT_EQ(lean::QNTsvarManager::readBlock(*msg, block, 3), 1);
  EXPECT_STREQ(text.text(), "dhcp");
  EXPECT_EQ(l, -3);
  EXPECT_EQ(u, 3000000000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "\x01\x02\xff");
  EXPECT_EQ(msg->remaining(), 0);
}

// A refused item returns 0 without rewinding: the cursor rests after the type letter, or after the
// length word for a block. A caller that wants to skip the item has to remember where it started.
TEST(LeanSvarManager, ItemReadersRefuseAndLeaveTheRestUnread) {
  struct Case {
    const char* what;
    std::string item;  // from the type letter on
    int readPosAfter;
  };
  const std::vector<Case> cases = {
      {"string wants s", le32('l') + le32(5), 4},
      {"slong wants l", le32('u') + le32(5), 4},
      {"ulong wants u", le32('l') + le32(5), 4},
      {"block of another length", le32('b') + le32(2) + "ab", 8},
      {"block cut short", le32('b') + le32(3) + "ab", 8},
  };
  QNTastr text;
  int32_t l = 0;
  uint32_t u = 0;
  uint8_t block[3] = {};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    auto msg = messageOf(cases[i].item);
    int got = 0;
    // The row index picks the reader, so the order of the table matters; rows 3 and 4 both go to
    // readBlock.
    switch (i) {
      case 0: got = lean::QNTsvarManager::readString(*msg, text); break;
      case 1: got = lean::QNTsvarManager::readSlong(*msg, l); break;
      case 2: got = lean::QNTsvarManager::readUlong(*msg, u); break;
      default: got = lean::QNTsvarManager::readBlock(*msg, block, 3); break;
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(msg->readPos(), cases[i].readPosAfter);
  }
}

TEST(LeanSvarManager, UnknownVariableHandlerResults) {
  ReadingStore store;
  lean::QNTsvarSlong known(&store, 1);
  // Ids 20, 21 and 22 are read by the handler and id 1 by its variable, which makes 4; id 501 gets
  // 0 from the handler and is skipped.
  auto msg = messageOf(textItem(20, "eth0") + signedItem(21, -6) + unsignedItem(501, 5) +
                       signedItem(1, 9) + unsignedItem(22, 8));
  EXPECT_EQ(store.decode(*msg), 4);
  EXPECT_EQ(store.texts, (std::vector<std::string>{"eth0"}));
  EXPECT_EQ(store.numbers, (std::vector<int64_t>{-6, 8}));
  EXPECT_EQ(known.get(), 9);
  auto stop = messageOf(signedItem(22, 1) + signedItem(900, 0) + signedItem(1, 3));
  // The handler's -77 comes back unchanged and ends the decode before the item for id 1, so known
  // keeps 9. No error id is recorded for it.
  EXPECT_EQ(store.decode(*stop), -77);
  EXPECT_EQ(store.errorId(), -1);
  EXPECT_EQ(known.get(), 9);
}

// These base classes leave storage to the derived class: encoding fetches the value through get,
// and decoding delivers it through set.
TEST(LeanSvarManager, AbstractVariablesPassValuesThroughGetAndSet) {
  struct Word : lean::QNTsvarfSlong {
    using QNTsvarfSlong::QNTsvarfSlong;
    int32_t get() const override { return value; }
    void set(int32_t v) override { value = v; }
    int32_t value = 12;
  };
  struct Text : lean::QNTsvarfString {
    using QNTsvarfString::QNTsvarfString;
    const char* get() const override { return value.c_str(); }
    void set(const char* v) override { value = v; }
    std::string value = "old";
  };
  struct Bytes : lean::QNTsvarfBlock {
    // The 2 given to the base is the only statement of the length, since get and set pass bare
    // pointers; it has to match the array.
    Bytes(lean::QNTsvarManager* m, int32_t id) : QNTsvarfBlock(2, m, id) {}
    const uint8_t* get() const override { return value; }
    void set(const uint8_t* v) override { value[0] = v[0], value[1] = v[1]; }
    uint8_t value[2] = {5, 6};
  };
  lean::QNTsvarManager m;
  Word w(&m, 1);
  Text t(&m, 2);
  Bytes b(&m, 3);
  auto out = svartest::message();
  m.encodeAll(*out);
  EXPECT_EQ(bytesOf(*out), signedItem(1, 12) + textItem(2, "old") + blockItem(3, "\x05\x06"));
  auto in = messageOf(signedItem(1, -1) + textItem(2, "new") + blockItem(3, "\x07\x08"));
  EXPECT_EQ(m.decode(*in), 3);
  EXPECT_EQ(w.value, -1);
  EXPECT_EQ(t.value, "new");
  EXPECT_EQ(b.value[1], 8);
  // One byte against a declared length of 2 is refused like a wrong type: -1 with the variable's
  // id.
  auto wrong = messageOf(blockItem(3, "\x01"));
  EXPECT_EQ(m.decode(*wrong), -1);
  EXPECT_EQ(m.errorId(), 3);
}

// Without a manager the variable still keeps its id and value, which is all that encode needs.
TEST(LeanSvarManager, UnregisteredVariableEncodesOneItem) {
  lean::QNTsvarString t(nullptr, 25);
  t.set("one");
  auto out = svartest::message();
  t.encode(*out);
  EXPECT_EQ(bytesOf(*out), textItem(25, "one"));
}

// One message 15 decoded by both families: the same items, their own codes.
TEST(LeanSvarManager, OneMessageBothFamilies) {
  // Id 3 is registered in neither family, so the fixture also covers an unknown item that is
  // skipped. The variants append one failing item after the good ones.
  const std::string fixture = signedItem(1, 5) + textItem(2, "net") + unsignedItem(3, 7);
  const std::string withUnknownType = fixture + le32(70) + le32('x') + le32(0);
  // Read as a signed length, this is -2.
  const std::string withBadBlock = fixture + le32(71) + le32('b') + le32(0xfffffffeu) + "abcd";
  const std::string withRefusal = fixture + unsignedItem(1, 1);

  auto leanResult = [](const std::string& bytes, int32_t& errorId) {
    lean::QNTsvarManager m;
    lean::QNTsvarSlong s(&m, 1);
    lean::QNTsvarString t(&m, 2);
    auto msg = messageOf(bytes);
    const int r = m.decode(*msg);
    errorId = m.errorId();
    return r;
  };
  auto mainResult = [](const std::string& bytes, int32_t& badId) {
    QNTsvarManager m;
    QNTsvarSlong s(1, "S");
    QNTsvarString t(2, "T");
    // This family registers through an explicit addVar, while the lean variables above register in
    // their constructors.
    m.addVar(&s, 0, false);
    m.addVar(&t, 0, false);
    auto msg = messageOf(bytes);
    badId = -1;
    return m.decode(*msg, badId, false, nullptr);
  };
  int32_t leanId = 0, mainId = 0;
  EXPECT_EQ(leanResult(fixture, leanId), 2);  // the unregistered item is skipped, not counted
  EXPECT_EQ(mainResult(fixture, mainId), 2);
  EXPECT_EQ(leanResult(withUnknownType, leanId), -2);
  EXPECT_EQ(leanId, 70);
  EXPECT_EQ(mainResult(withUnknownType, mainId), QNNsvarError::kUnknownType);
  EXPECT_EQ(leanResult(withBadBlock, leanId), -3);
  // The lean family names no id for a bad block length, though it does for the other two failures.
  EXPECT_EQ(leanId, -1);
  EXPECT_EQ(mainResult(withBadBlock, mainId), QNNsvarError::kBadLength);
  EXPECT_EQ(leanResult(withRefusal, leanId), -1);
  EXPECT_EQ(leanId, 1);
  EXPECT_EQ(mainResult(withRefusal, mainId), QNNsvarError::kTypeMismatch);
  EXPECT_EQ(mainId, 1);
}

}  // namespace
