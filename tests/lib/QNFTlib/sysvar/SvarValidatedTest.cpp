// The validated variables (a value checked by an optional function before it is
// stored) and the decode that reports each applied variable to a callback.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/sysvar/QNTpvarSlong.h"
#include "QNFTlib/sysvar/QNTpvarString.h"
#include "QNFTlib/sysvar/QNTpvarUlong.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "QNFTlib/sysvar/QNTsvarSlong.h"
#include "QNFTlib/sysvar/QNTsvarString.h"
#include "SvarTestSupport.h"

using svartest::le32;
using svartest::messageOf;

namespace {

// Runs the validated variables first on their own and then through the manager's decode. Direct
// sets check three separate outcomes: the code returned, the value held afterwards and whether the
// variable is queued for sending. The decode tests feed hand-built items to a small store and
// compare the result code, the reported id and the order in which the callback saw the variables.
// Both halves share mapPort, whose special inputs 80 and 7 trigger a correction and a fall back to
// the held value.
constexpr int kCorrected = QNNsvarError::kCorrected;

// 80 becomes 8080, 7 becomes the stored value, everything else stays.
int32_t mapPort(QNTpvarSlong& variable, int32_t v) {
  if (v == 80) return 8080;
  // Handing back the held value is how a validator rejects a request: set still reports a
  // correction, but nothing changes and nothing is queued.
  if (v == 7) return variable.get();
  return v;
}

// The result depends on requested against validated value, the queue on held against stored value.
// With 8080 held and 80 requested, mapPort gives 8080: the result is kCorrected, yet the queue
// stays empty.
TEST(QNTpvar, SetStoresWhatTheValidatorReturns) {
  struct Case {
    const char* what;
    bool validator;
    int32_t held;
    int32_t requested;
    int result;
    int32_t stored;
    // Compared with the manager's count and, as queued == 1, with the variable's own flag, so a
    // row can only use 0 or 1.
    int queued;
  };
  const Case cases[] = {
      {"no validator, same value", false, 5, 5, 0, 5, 0},
      {"no validator, new value", false, 5, 80, 0, 80, 1},
      {"unchanged by the validator, same value", true, 5, 5, 0, 5, 0},
      {"unchanged by the validator, new value", true, 5, 6, 0, 6, 1},
      {"corrected", true, 5, 80, kCorrected, 8080, 1},
      {"corrected to the stored value", true, 8080, 80, kCorrected, 8080, 0},
      {"rejected to the old value", true, 5, 7, kCorrected, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNTsvarManager manager;
    QNTpvarSlong port(84, "HTTPPORT", c.held);
    manager.addVar(&port, 0, false);
    if (c.validator) port.setValidator([&port](int32_t v) { return mapPort(port, v); });
    EXPECT_EQ(c.result, port.set(c.requested));
    EXPECT_EQ(c.stored, port.get());
    EXPECT_EQ(c.queued, manager.changedCount());
    EXPECT_EQ(c.queued == 1, port.isChanged());
  }
}

// These variables belong to no manager, so validation is shown to work without registration. The
// return conventions differ: set gives 0 when the value is taken unchanged, setText gives 1.
TEST(QNTpvar, UnsignedAndTextForms) {
  QNTpvarUlong sip(35, "SIPPORT");
  sip.setValidator([](uint32_t v) { return v > 65535 ? 5060u : v; });
  EXPECT_EQ(0, sip.set(5062));
  EXPECT_EQ(kCorrected, sip.set(70000));
  EXPECT_EQ(5060u, sip.get());
  // setText stores through set: a corrected value is stored but reported as refused.
  EXPECT_EQ(0, sip.setText("99999"));
  EXPECT_EQ(5060u, sip.get());
  EXPECT_EQ(1, sip.setText("5070"));

  QNTpvarString name(2, "DEVNAME");
  EXPECT_EQ(0, name.set("a b"));  // no validator yet
  // The validator receives a const reference and returns an edited copy; a text without spaces
  // comes back equal and counts as accepted.
  name.setValidator([](const QNTastrc& t) {
    QNTastr s(t);
    s.replaceChars(" ", '_');
    return s;
  });
  EXPECT_EQ(kCorrected, name.set("studio one"));
  EXPECT_STREQ("studio_one", name.get().text());
  EXPECT_EQ(0, name.set("studio_two"));
  // The corrected text equals the one already held, and the result is still kCorrected because it
  // compares with the request.
  EXPECT_EQ(kCorrected, name.setValue("studio two"));
  EXPECT_STREQ("studio_two", name.get().text());
}

// Three words of four bytes: id, type letter widened to 32 bits, value.
std::string signedItem(int32_t id, int32_t v) {
  return le32(id) + le32('l') + le32(static_cast<uint32_t>(v));
}
// A text carries no length, so its closing NUL is the only thing that marks where the next item
// begins.
std::string textItem(int32_t id, const std::string& text) {
  return le32(id) + le32('s') + text + '\0';
}

// The validator captures this, so a Store has to stay where it was built; a copy would validate
// against the original's port.
struct Store {
  Store() {
    for (QNTsvarBase* v : std::initializer_list<QNTsvarBase*>{&name, &plain, &port})
      manager.addVar(v, 0, false);
    port.setValidator([this](int32_t v) { return mapPort(port, v); });
  }
  QNTsvarManager manager;
  QNTsvarString name{14, "NTPSERVER"};
  QNTsvarSlong plain{28, "STREAMIFC"};
  QNTpvarSlong port{84, "HTTPPORT", 8080};
};

// A correction lets decoding go on to the end, while an error stops it and keeps what was applied
// before. In the refusal case 28 is seen, the text for 84 stops the decode, and the later 81 never
// reaches the port.
TEST(QNTsvarManager, DecodeReportsEveryAppliedVariable) {
  struct Case {
    const char* what;
    std::string items;
    int result;
    // Stays -1 for a correction too; only a failing item names its id.
    int32_t badId;
    std::vector<int32_t> seen;
    int32_t port;
  };
  // The same fault gives different codes by owner: an unterminated text is kTypeMismatch for
  // registered id 14 but kBadLength for unknown id 99.
  const Case cases[] = {
      {"unchanged", textItem(14, "ntp") + signedItem(84, 81), 0, -1, {14, 84}, 81},
      {"corrected",
       signedItem(28, 2) + signedItem(84, 80) + textItem(14, "x"),
       kCorrected,
       -1,
       {28, 84, 14},
       8080},
      {"corrected to the stored value", signedItem(84, 7), kCorrected, -1, {84}, 8080},
      {"unknown ids are skipped, not seen",
       textItem(99, "skip me") + signedItem(98, 1) + signedItem(28, 3),
       0,
       -1,
       {28},
       8080},
      {"a known variable refuses its item",
       signedItem(28, 1) + textItem(84, "80") + signedItem(84, 81),
       QNNsvarError::kTypeMismatch,
       84,
       {28},
       8080},
      {"unknown type letter of an unknown id",
       signedItem(28, 1) + le32(99) + le32('x') + le32(0),
       QNNsvarError::kUnknownType,
       99,
       {28},
       8080},
      {"negative block length of an unknown id",
       le32(97) + le32('b') + le32(0xFFFFFFFF) + signedItem(28, 1),
       QNNsvarError::kBadLength,
       97,
       {},
       8080},
      {"a text without its end",
       signedItem(28, 1) + le32(14) + le32('s') + "abcdefghijkl",
       QNNsvarError::kTypeMismatch,
       14,
       {28},
       8080},
      {"an unknown text without its end",
       le32(99) + le32('s') + "no end at all",
       QNNsvarError::kBadLength,
       99,
       {},
       8080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each row, since the expected 8080 is the port's starting value.
    Store store;
    auto msg = messageOf(c.items);
    int32_t badId = -1;
    std::vector<int32_t> seen;
    EXPECT_EQ(c.result, store.manager.decode(*msg, badId, false,
                                             [&seen](QNTsvarBase& v) { seen.push_back(v.id()); }));
    EXPECT_EQ(c.badId, badId);
    EXPECT_EQ(c.seen, seen);
    EXPECT_EQ(c.port, store.port.get());
    // Received values are never queued for sending back, corrected or not.
    EXPECT_EQ(0, store.manager.changedCount());
    EXPECT_FALSE(store.port.isChanged());
  }
}

// With the third argument true, applied values that differ from the held ones are queued for
// sending.
TEST(QNTsvarManager, DecodeWithoutCallbackAndWithKeptChanges) {
  Store store;
  auto msg = messageOf(signedItem(84, 80) + signedItem(28, 2));
  int32_t badId = -1;
  EXPECT_EQ(kCorrected, store.manager.decode(*msg, badId, true, QNTsvarManager::Applied()));
  EXPECT_EQ(2, store.plain.get());
  // The port was corrected to the value it held: only the other one is queued.
  EXPECT_EQ(1, store.manager.changedCount());
  // The counting decode takes a corrected value as applied.
  Store counted;
  auto again = messageOf(signedItem(84, 80) + signedItem(28, 2));
  // The last argument selects the form: nullptr gives the count of applied variables, here 2,
  // where an Applied object gives a result code.
  EXPECT_EQ(2, counted.manager.decode(*again, badId, false, nullptr));
}

}  // namespace
