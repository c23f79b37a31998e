// The variable classes: text forms, wire items, the agent protocol and the change rule.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/QNTsvarBlock.h"
#include "QNFTlib/sysvar/QNTsvarBlockN.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "QNFTlib/sysvar/QNTsvarUlong.h"
#include "SvarTestSupport.h"
#include "support/UnitRoot.h"

using svartest::bytesOf;
using svartest::le32;
using svartest::messageOf;

namespace {

// Independent encoding of the expected items with python3's struct module.
std::string pythonBytes(const std::string& expression) {
  // The expression sits inside a single-quoted shell argument, so it must not contain single
  // quotes itself. Python writes hex digits because the items hold NUL and high bytes, which text
  // output might not carry unchanged.
  std::string hex = qntest::shellOutput("python3 -c 'import struct,sys; sys.stdout.write((" +
                                        expression + ").hex())'");
  std::string bytes;
  // Two digits make one byte; the bound i + 1 keeps a single leftover character, such as a
  // newline, from being parsed.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// An item is the id, a type word and the value, in little-endian order without padding. A string
// ends with a NUL, and a block puts its byte count before its bytes. The type words are 108 for
// signed, 117 for unsigned, 115 for string and 98 for block.
TEST(SvarItem, EncodesEveryTypeByteExact) {
  QNTsvarSlong s(7, "S");
  QNTsvarUlong u(300, "U");
  QNTsvarString t(12, "T");
  const uint8_t initial[3] = {0x01, 0xFE, 0x80};
  QNTsvarBlock b(initial, 3, 30, "B");
  s.set(-5);
  u.set(4000000000u);
  t.set("h\xe4llo");
  auto m = svartest::message();
  s.encode(*m);
  u.encode(*m);
  t.encode(*m);
  b.encode(*m);
  EXPECT_EQ(
      bytesOf(*m),
      pythonBytes("struct.pack(\"<iIi\", 7, 108, -5) + struct.pack(\"<iII\", 300, 117, 4000000000)"
                  " + struct.pack(\"<iI\", 12, 115) + b\"h\\xe4llo\\0\""
                  " + struct.pack(\"<iIi3B\", 30, 98, 3, 1, 254, 128)"));
}

TEST(SvarItem, DecodesEveryType) {
  QNTsvarSlong s(1, "");
  QNTsvarUlong u(2, "");
  QNTsvarString t(3, "");
  QNTsvarBlockN<8> b(4, "");
  // The items carry no id here, since a variable's decode() starts at the type word. The explicit
  // length 5 keeps the NUL of "text", which a plain literal would lose.
  auto m = messageOf(le32(108) + le32(0x80000000u) + le32(117) + le32(0xFFFFFFFFu) + le32(115) +
                     std::string("text\0", 5) + le32(98) + le32(8) + "ABCDEFGH");
  EXPECT_EQ(s.decode(*m), 0);
  EXPECT_EQ(u.decode(*m), 0);
  EXPECT_EQ(t.decode(*m), 0);
  EXPECT_EQ(b.decode(*m), 0);
  EXPECT_EQ(m->remaining(), 0);
  EXPECT_EQ(s.get(), INT32_MIN);
  EXPECT_EQ(u.get(), 0xFFFFFFFFu);
  EXPECT_STREQ(t.get().text(), "text");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.get()), 8), "ABCDEFGH");
}

TEST(SvarItem, TypeMismatchIsRefusedAndStoresNothing) {
  QNTsvarSlong s(1, "");
  QNTsvarUlong u(2, "");
  QNTsvarString t(3, "");
  QNTsvarBlock b(nullptr, 2, 4, "");
  QNTsvarBase* variables[] = {&s, &u, &t, &b};
  // Each entry is a valid type word that belongs to one of the other variables, so the refusal
  // comes from the mismatch and not from an unknown type.
  const uint32_t wrongType[] = {117, 108, 98, 115};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QNTastr before = variables[i]->getText();
    auto m = messageOf(le32(wrongType[i]) + le32(2) + le32(0x4141));
    EXPECT_EQ(variables[i]->decode(*m), QNNsvarError::kTypeMismatch);
    EXPECT_EQ(m->readPos(), 4);  // the value stays unread
    EXPECT_TRUE(variables[i]->getText().equals(before));
    EXPECT_FALSE(variables[i]->isChanged());
  }
}

// Items cut short by the end of the message: refused, nothing stored, cursor at the end.
TEST(SvarItem, TruncatedItemsAreRefused) {
  QNTsvarSlong s(1, "");
  QNTsvarUlong u(2, "");
  QNTsvarString t(3, "");
  QNTsvarBlock b(nullptr, 8, 4, "");
  // The cuts fall inside the type word, before the value and inside it. The literal "\x05\x00"
  // adds just one byte, since appending stops at the NUL. The counts 7 and 9 agree with their
  // bytes but not with the fixed block size of 8, so they are refused as well.
  const struct {
    QNTsvarBase* variable;
    std::string item;
  } table[] = {
      {&s, le32(108) + "\x05\x00"},
      {&u, le32(117)},
      {&u, std::string("\x75\x00", 2)},
      {&t, le32(115) + "no terminating NUL"},
      {&t, le32(115)},
      {&b, le32(98) + le32(8) + "only5"},  // the count claims more than there is
      {&b, le32(98) + le32(7) + "seven77"},
      {&b, le32(98) + le32(9) + "ninebytes"},
      {&b, le32(98) + "\x08"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.item);
    QNTastr before = row.variable->getText();
    auto m = messageOf(row.item);
    EXPECT_LT(row.variable->decode(*m), 0);
    EXPECT_TRUE(row.variable->getText().equals(before));
    EXPECT_FALSE(row.variable->isChanged());
  }
  // The loop accepts any negative code; here the exact code is pinned, and that a refused item
  // leaves no rest that could be read as further items.
  auto m = messageOf(le32(98) + le32(8) + "only5");
  EXPECT_EQ(b.decode(*m), QNNsvarError::kBadLength);
  EXPECT_EQ(m->remaining(), 0);
  m = messageOf(le32(115) + "abc" + "DEFGHIJKLMNOP");
  EXPECT_EQ(t.decode(*m), QNNsvarError::kBadLength);
  EXPECT_EQ(m->remaining(), 0);
}

TEST(SvarItem, NumberTexts) {
  QNTsvarSlong s(1, "");
  QNTsvarUlong u(2, "");
  s.set(INT32_MIN);
  EXPECT_STREQ(s.getText().text(), "-2147483648");
  u.set(4294967295u);
  EXPECT_STREQ(u.getText().text(), "4294967295");

  // Row order matters: the refused texts come after "+123" and must leave that 123 in place. The
  // accepted forms include hex (0x1f is 31), binary (%101 is 5) and octal (o17 is 15). 4294967295
  // wraps to -1 in the signed variable.
  const struct {
    const char* text;
    int result;
    int32_t signedValue;
  } table[] = {
      {"4294967295", 1, -1}, {"-7", 1, -7},    {"0x1f", 1, 31}, {"%101", 1, 5},    {"o17", 1, 15},
      {"#12", 1, 12},        {"+123", 1, 123}, {"abc", 0, 123}, {"12abc", 0, 123}, {"12 ", 0, 123},
      {"", 0, 123},          {"-", 0, 123},    {"0x", 0, 123},  {"$", 0, 123},     {"o19", 0, 123},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(s.setText(row.text), row.result);
    EXPECT_EQ(s.get(), row.signedValue);
  }
  EXPECT_EQ(u.setText("-1"), 1);
  EXPECT_EQ(u.get(), 0xFFFFFFFFu);
  // Too large a number is not refused but reduced to 32 bits: 4294967296 is 2^32 and becomes 0.
  EXPECT_EQ(u.setText("4294967296"), 1);
  EXPECT_EQ(u.get(), 0u);
}

TEST(SvarItem, BlockTexts) {
  const uint8_t bytes[2] = {0x0A, 0xFF};
  QNTsvarBlock b(bytes, 2, 1, "");
  EXPECT_STREQ(b.getText().text(), "0AFF");
  // The text must have exactly two upper-case hex digits per byte, here four. Lower case, a wrong
  // length or a foreign letter leaves the old bytes.
  for (const char* bad : {"0aff", "0AF", "0AFF0", "0AGF", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(b.setText(bad), 0);
    EXPECT_STREQ(b.getText().text(), "0AFF");
  }
  QNTsvarBlock empty(nullptr, 0, 2, "");
  EXPECT_STREQ(empty.getText().text(), "");
  // With a size of 0 the empty text has the right length and is accepted.
  EXPECT_EQ(empty.setText(""), 1);
}

TEST(SvarItem, BlockSetTextStoresAndNotesTheChange) {
  QNTsvarManager manager;
  QNTsvarBlock b(&manager, 5, 3, "B", nullptr);
  EXPECT_EQ(b.setText("01A0FF"), 1);
  EXPECT_STREQ(b.getText().text(), "01A0FF");
  EXPECT_TRUE(b.isChanged());
  EXPECT_EQ(manager.changedCount(), 1);
  EXPECT_EQ(b.setText("01A0FF"), 1);  // the same bytes again: no second entry
  EXPECT_EQ(manager.changedCount(), 1);
}

TEST(SvarItem, BlockBytes) {
  QNTsvarManager manager;
  const uint8_t initial[4] = {1, 2, 3, 4};
  QNTsvarBlock b(&manager, 5, 4, "", initial);
  EXPECT_EQ(b.getByte(0), 1);
  EXPECT_EQ(b.getByte(3), 4);
  // An index outside the block gives -1, which cannot be mistaken for a byte value from 0 to 255.
  EXPECT_EQ(b.getByte(4), -1);
  EXPECT_EQ(b.getByte(-1), -1);
  EXPECT_EQ(b.setByte(1, 256), 0);
  EXPECT_EQ(b.setByte(4, 1), 0);
  EXPECT_EQ(b.setByte(-1, 1), 0);
  // Returns 1 because the value is valid, but storing an equal byte sets no change flag.
  EXPECT_EQ(b.setByte(1, 2), 1);  // unchanged
  EXPECT_FALSE(b.isChanged());
  EXPECT_EQ(b.setByte(1, 200), 1);
  EXPECT_EQ(b.getByte(1), 200);
  EXPECT_TRUE(b.isChanged());
  EXPECT_EQ(manager.changedCount(), 1);
  QNTsvarBlockN<8> zeros(6, "");
  EXPECT_EQ(zeros.size(), 8);
  EXPECT_STREQ(zeros.getText().text(), "0000000000000000");
}

// Records every call; rewrites the value in its first call when asked.
template <class F, class V>
struct RecordingAgent : F::Agent {
  void onSvarSet(F* variable, V* value) override {
    EXPECT_NE(variable, nullptr);
    calls.push_back(value != nullptr);
    // Replaces what is about to be stored. For blocks V is a pointer, so this points the store at
    // other bytes and does not write into the received ones.
    if (value != nullptr && rewrite) *value = replacement;
  }
  std::vector<bool> calls;  // true: called with a value, false: called with null
  bool rewrite = false;
  V replacement{};
};

TEST(SvarAgent, SeesTheValueBeforeAndNullAfterTheStore) {
  QNTsvarSlong s(1, "");
  RecordingAgent<QNTsvarfSlong, int32_t> agent;
  agent.rewrite = true;
  agent.replacement = 42;
  s.setAgent(&agent);
  auto m = messageOf(le32(108) + le32(5));
  EXPECT_EQ(s.decode(*m), 0);
  EXPECT_EQ(s.get(), 42);
  EXPECT_EQ(agent.calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(s.setText("9"), 1);
  EXPECT_EQ(s.setValue(10), 0);
  // decode(), setText() and setValue() each made two calls, one with the value and one with null,
  // which gives 6. The agent replaced the value in all three, so 9 and 10 were never stored.
  EXPECT_EQ(agent.calls.size(), 6u);
  EXPECT_EQ(s.get(), 42);
}

TEST(SvarAgent, StringAndBlockAgents) {
  QNTsvarString t(1, "");
  RecordingAgent<QNTsvarfString, QNTastr> textAgent;
  textAgent.rewrite = true;
  textAgent.replacement = "rewritten";
  t.setAgent(&textAgent);
  auto m = messageOf(le32(115) + std::string("sent\0", 5));
  EXPECT_EQ(t.decode(*m), 0);
  EXPECT_STREQ(t.get().text(), "rewritten");
  EXPECT_EQ(t.setText("typed"), 1);
  // Two stores, one by decode() and one by setText(), with a pair of calls for each.
  EXPECT_EQ(textAgent.calls, (std::vector<bool>{true, false, true, false}));

  static const uint8_t other[2] = {0x12, 0x34};
  QNTsvarBlock b(nullptr, 2, 2, "");
  RecordingAgent<QNTsvarfBlock, const uint8_t*> blockAgent;
  blockAgent.rewrite = true;
  blockAgent.replacement = other;
  b.setAgent(&blockAgent);
  EXPECT_EQ(b.setText("FFFF"), 1);  // the agent redirects to other bytes
  EXPECT_STREQ(b.getText().text(), "1234");
  EXPECT_EQ(blockAgent.calls, (std::vector<bool>{true, false}));
}

// A variable whose storage refuses odd values with its own code.
class EvenOnly : public QNTsvarfSlong {
 public:
  EvenOnly() : QNTsvarfSlong(1, "") {}
  int set(int32_t v) override {
    // Compared with 0 and not with 1, since -3 % 2 is -1 in C++.
    if (v % 2 != 0) return -77;
    value_ = v;
    return 0;
  }
  int32_t get() const override { return value_; }

 private:
  int32_t value_ = 0;
};

// The call with null tells the agent that a store succeeded, so it must stay away when set()
// refuses. setValue() and decode() pass on the code -77, while setText() reports a plain 0.
TEST(SvarAgent, NoSecondCallWhenSetFails) {
  EvenOnly e;
  RecordingAgent<QNTsvarfSlong, int32_t> agent;
  e.setAgent(&agent);
  EXPECT_EQ(e.setValue(3), -77);
  EXPECT_EQ(agent.calls, std::vector<bool>{true});
  EXPECT_EQ(e.setText("5"), 0);
  auto m = messageOf(le32(108) + le32(7));
  EXPECT_EQ(e.decode(*m), -77);
  EXPECT_EQ(agent.calls, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(e.get(), 0);
}

TEST(SvarChangeRule, SameValueQueuesNothingAndChangesQueueOnce) {
  QNTsvarManager manager;
  QNTsvarUlong u(1, "U");
  QNTsvarString t(2, "T");
  ASSERT_EQ(u.attach(&manager, 1, "U"), 1);
  ASSERT_EQ(t.attach(&manager, 2, "T"), 1);
  EXPECT_EQ(u.attach(&manager, 9, "X"), 1);  // already attached: unchanged
  EXPECT_EQ(u.id(), 1);
  // 0 and "" are the values the variables start with, so setting them is no change.
  u.set(0);
  t.set("");
  EXPECT_FALSE(u.isChanged());
  EXPECT_EQ(manager.changedCount(), 0);
  u.set(1);
  // The second change adds no entry: u keeps the place of its first change, ahead of t.
  u.set(2);
  t.set("a");
  EXPECT_EQ(manager.changedCount(), 2);
  EXPECT_EQ(manager.changedAt(0), &u);
  EXPECT_EQ(manager.changedAt(1), &t);
  EXPECT_EQ(manager.clearChanged(), 2);
  EXPECT_FALSE(u.isChanged());
  // Queues the variable again although its value did not change.
  u.markChanged();
  EXPECT_EQ(manager.changedCount(), 1);
}

// With no manager there is no list to enter, but the flag is still set.
TEST(SvarChangeRule, VariableWithoutManagerIsFlaggedOnly) {
  QNTsvarSlong s(1, "");
  s.set(3);
  EXPECT_TRUE(s.isChanged());
  EXPECT_EQ(s.manager(), nullptr);
}

}  // namespace
