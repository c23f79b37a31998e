// Controls bound to system variables, against a real variable manager: what the user's
// keys mark for sending, what the program and the network set without marking, and the
// items the manager writes, read back item by item with python3's struct module.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "graphics/GRCdisplay.h"
#include "lib/widgets/Gallery.h"
#include "support/UnitRoot.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCuiFonts.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

// A little-endian 32-bit word as bytes, to write items by hand.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  // The cast to char keeps the low eight bits of the shifted value, so the lowest byte comes
  // first: 41 becomes 29 00 00 00 in hex. Type letters go through here too, because an item
  // carries its type as a full word.
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

// The length is passed to the string constructor because items contain zero bytes, which would
// otherwise end the string early. An empty message is answered before its payload pointer is used.
std::string bytesOf(const QNTudpcommMsg& m) {
  return m.length() == 0 ? std::string()
                         : std::string(reinterpret_cast<const char*>(m.payload()),
                                       static_cast<size_t>(m.length()));
}

// In these tests the first press opens a control for editing and the second commits, escape gives
// the edit up, and forward and back move one step up or down.
constexpr int32_t kPress = 14;
constexpr int32_t kEscape = 15;
constexpr int32_t kForward = 13;
constexpr int32_t kBack = 12;

// One message object goes through both passes, first with false and then with true, so a handled
// mark left by the first pass is still there in the second. The control needs its translator and
// the focus beforehand.
void keys(WICctrlBase& control, std::initializer_list<int32_t> codes) {
  for (const int32_t code : codes) {
    WICkeyMsg message(code);
    control.onKey(message, false);
    control.onKey(message, true);
  }
}

// The items of a message-15 body as "id type value" lines, read by python3.
std::string itemsRead(const std::string& bytes) {
  // No bytes means no items, so python is not started. An expected "" in the tests below therefore
  // says that nothing was queued.
  if (bytes.empty()) return {};
  std::ostringstream hex;
  // Read as unsigned char, a byte from 0x80 up stays two hex digits; a signed char would widen to
  // a negative int and print eight. Escaping all bytes also keeps quotes, newlines and zeros from
  // breaking the python literal.
  for (const unsigned char c : bytes)
    hex << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
  // Each item is two words, id and type letter, then four bytes for 'l' or 'u', or else text up to
  // a zero byte. The words 41, 'l', 40 give "41 l 40". Decoding as latin-1 accepts any byte, so
  // odd text shows up in the comparison instead of stopping the script.
  const std::string script =
      "import struct\n"
      "data = b'" +
      hex.str() +
      "'\n"
      "at, out = 0, []\n"
      "while at < len(data):\n"
      "    ident, kind = struct.unpack_from('<II', data, at); at += 8\n"
      "    kind = chr(kind)\n"
      "    if kind == 'l':\n"
      "        value = struct.unpack_from('<i', data, at)[0]; at += 4\n"
      "    elif kind == 'u':\n"
      "        value = struct.unpack_from('<I', data, at)[0]; at += 4\n"
      "    else:\n"
      "        end = data.index(b'\\0', at); value = data[at:end].decode('latin-1'); at = end + 1\n"
      "    out.append('%d %s %s' % (ident, kind, value))\n"
      "print('; '.join(out))\n";
  // Starts as a failure, so a run that never sets the status is not taken for a success.
  int status = -1;
  const std::string out = qntest::pythonOutput(script, &status);
  EXPECT_EQ(0, status) << out;
  return out;
}

// The manager is a member of the fixture, so each test starts with an empty queue, and the
// controls declared in a test body are destroyed before the manager they are attached to.
class Bound : public ::testing::Test {
 protected:
  // What the manager would send now (the queue is emptied), as python reads it.
  std::string sent() { return sent(manager); }
  // Reading empties the queue, so a second call answers "" unless something was marked in between.
  // The tests use this to check one step at a time. It is static so that tests with a manager of
  // their own can use it.
  static std::string sent(QNTsvarManager& from) {
    QNTudpcommMsg message(0, 1024);
    from.encodeChanged(message, true);
    return itemsRead(bytesOf(message));
  }
  // A message-15 body from the core, applied by the manager.
  void receive(const std::string& items) {
    QNTudpcommMsg message(0, 1024);
    message.setPayload(items.data(), static_cast<int>(items.size()));
    // Shown when decode answers a negative number. The assertion leaves only this helper; the
    // calling test goes on.
    int32_t badId = -1;
    ASSERT_LE(0, manager.decode(message, badId, false, nullptr)) << badId;
  }
  // A selector with four items whose values are not their positions.
  template <class Selector>
  void fill(Selector& selector, int32_t id) {
    fill(selector, id, manager);
  }
  template <class Selector>
  static void fill(Selector& selector, int32_t id, QNTsvarManager& to) {
    // Positions 0 to 3 stand for 10 to 40, so a mix-up of position and value shows in the results.
    // The table is static and stays valid after fill returns, should the selector go on reading
    // it.
    static const int32_t values[] = {10, 20, 30, 40};
    selector.setItems(":ten:twenty:thirty:forty", values);
    selector.keyTranslator = &WICxltSelector;
    // Attaching queues nothing by itself, and the selector is left focused at position 0, ready
    // for keys().
    ASSERT_EQ(1, selector.attach(&to, id, nullptr));
    selector.setFocus(true);
  }

  QNTsvarManager manager;
};

// The code lists refer to arrays that live as long as the table the cases are built in, so the
// loop takes each case by reference. A KeyCase copied out of the test would be left with a
// dangling list.
struct KeyCase {
  const char* name;
  std::initializer_list<int32_t> codes;
  const char* signedItems;    // what a signed selector at value 20 sends afterwards
  const char* unsignedItems;  // the same for an unsigned one
  int32_t selection;
};

// Both selectors start at 20, position 1. Two steps forward and a press commit position 3, which
// sends 40. A press without a step, an escape, or a step while closed leaves position 1 and queues
// nothing.
TEST_F(Bound, SelectorsMarkOnlyACommittedChange) {
  const KeyCase cases[] = {
      {"open, two steps, press", {kPress, kForward, kForward, kPress}, "41 l 40", "42 u 40", 3},
      {"open, press", {kPress, kPress}, "", "", 1},
      {"open, step, escape", {kPress, kForward, kEscape}, "", "", 1},
      {"step while closed", {kForward}, "", "", 1},
      {"open, back, press", {kPress, kBack, kPress}, "41 l 10", "42 u 10", 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each case lets the ids 41 and 42 be used again and keeps a leftover item
    // out of the next case. It is declared before the selectors so that it outlives them.
    QNTsvarManager fresh;
    WICcMultiText1svS selectorS;
    WICcMultiText1svU selectorU;
    fill(selectorS, 41, fresh);
    fill(selectorU, 42, fresh);
    selectorS.set(20);
    selectorU.set(20);
    keys(selectorS, c.codes);
    // Emptying the queue here keeps the signed selector's item out of the unsigned one's answer
    // below.
    EXPECT_EQ(c.signedItems, sent(fresh));
    keys(selectorU, c.codes);
    EXPECT_EQ(c.unsignedItems, sent(fresh));
    EXPECT_EQ(c.selection, selectorS.selection());
    EXPECT_EQ(c.selection, selectorU.selection());
  }
}

// The variable's agent sees the stored value before and after, around the change mark.
TEST_F(Bound, StoringRunsTheVariablesAgent) {
  // One store calls the agent twice: first with a pointer to the value about to be stored, then
  // with null once it is stored. The value may be altered only in the first call.
  struct Spy : QNTsvarfSlong::Agent {
    void onSvarSet(QNTsvarfSlong* /*variable*/, int32_t* value) override {
      seen.push_back(value != nullptr ? std::to_string(*value) : "stored");
      if (value != nullptr && *value == 30) *value = 40;  // the agent may change it
    }
    std::vector<std::string> seen;
  } spy;
  WICcMultiText1svS selector;
  fill(selector, 5);
  selector.setAgent(&spy);
  // From position 0 two steps reach 30. The agent logs 30 and then turns it into 40, so the log
  // keeps the old number while the selection moves on to position 3 and 40 is sent.
  keys(selector, {kPress, kForward, kForward, kPress});
  EXPECT_EQ((std::vector<std::string>{"30", "stored"}), spy.seen);
  EXPECT_EQ(3, selector.selection());
  EXPECT_EQ("5 l 40", sent());
}

// A value agent that puts the selector back while it hears the commit refuses the
// choice: nothing is stored or queued, for both kinds.
TEST_F(Bound, AChoiceTheValueAgentTakesBackIsNotStored) {
  struct Refuser : WICintvalAgent {
    void valueChanged(WICctrlBase* control, int /*tag*/, int oldValue, int newValue,
                      int direction) override {
      // Calls that are not a commit pass through, so stepping in the open list still works; a
      // commit without a change has nothing to take back. The values are positions, which is what
      // setSelection takes.
      if (direction != kWicCommitted || newValue == oldValue) return;
      static_cast<WICcMultilineBase*>(control)->setSelection(oldValue);
    }
  } refuser;
  WICcMultiText1svS selectorS;
  WICcMultiText1svU selectorU;
  fill(selectorS, 41);
  fill(selectorU, 42);
  selectorS.set(20);
  selectorU.set(20);
  // Naming the base picks the agent that hears of selections, not the variable's agent that
  // setAgent sets in the test above.
  selectorS.WICcMultilineBase::agent = &refuser;
  selectorU.WICcMultilineBase::agent = &refuser;
  // The list opens at position 1, steps to 2 and commits. The agent puts 1 back during the commit,
  // so get() still answers 20.
  keys(selectorS, {kPress, kForward, kPress});
  keys(selectorU, {kPress, kForward, kPress});
  EXPECT_EQ("", sent());
  EXPECT_EQ(1, selectorS.selection());
  EXPECT_EQ(20, selectorS.get());
  EXPECT_EQ(1, selectorU.selection());
  EXPECT_EQ(20u, selectorU.get());
}

TEST_F(Bound, SelectAndStoreOperations) {
  WICcMultiText1svS numbered;
  // Without a value table the position is the value, so choosing "b" sends 1.
  numbered.setItems(":a:b:c", nullptr);
  numbered.attach(&manager, 7, nullptr);
  // Selecting alone does not mark. It also makes the selectAndStore(2) that follows a choice
  // without a change, which answers 0 and queues nothing.
  numbered.setSelection(2);
  EXPECT_EQ(0, numbered.selectAndStore(2));
  EXPECT_EQ("", sent());
  EXPECT_EQ(0, numbered.selectAndStore(1));
  EXPECT_EQ(1, numbered.selection());
  EXPECT_EQ("7 l 1", sent());

  WICcMultiText1svU valued;
  fill(valued, 8);
  EXPECT_EQ(0, valued.selectValueAndStore(10));  // already selected
  // 25 is in no item: the answer is -1, and neither the selection nor the queue changes. 30 is
  // found at position 2.
  EXPECT_EQ(-1, valued.selectValueAndStore(25));
  EXPECT_EQ("", sent());
  EXPECT_EQ(0, valued.selectValueAndStore(30));
  EXPECT_EQ(2, valued.selection());
  EXPECT_EQ("8 u 30", sent());
}

TEST_F(Bound, AnEmptySelectorAnswersTheLastValueItWasSet) {
  WICcMultiText1svS selector;
  selector.attach(&manager, 9, nullptr);
  EXPECT_EQ(0, selector.get());
  selector.markChanged();
  EXPECT_EQ("9 l 0", sent());
  // Cast to unsigned, -12 travels as FFFFFFF4 and is read back as signed. With no items there is
  // no position to match it to, so the number itself is kept.
  receive(le32(9) + le32('l') + le32(static_cast<uint32_t>(-12)));
  EXPECT_EQ(-12, selector.get());
  selector.markChanged();
  EXPECT_EQ("9 l -12", sent());
  // From here the first item is selected, and without a value table its value is its position, 0;
  // the stored -12 no longer answers.
  selector.setItems(":x:y", nullptr);
  EXPECT_EQ(0, selector.get());  // now the selected item's value
}

// sentAfterEach holds one entry for each code, and the vectors are compared whole, so a missing or
// extra item fails as well.
struct SliderCase {
  const char* name;
  bool live;
  std::initializer_list<int32_t> codes;
  std::vector<std::string> sentAfterEach;
};

// After the opening press a live slider sends its unchanged 4, then each step, and closing adds
// nothing. Escape sends 4 again, so that the core gets the old value back. A plain slider sends
// once, at the closing press, and only if the value changed.
TEST_F(Bound, SlidersMarkCommitsOrEveryLiveStep) {
  const SliderCase cases[] = {
      {"live: open, two steps, close",
       true,
       {kPress, kForward, kForward, kPress},
       {"3 l 4", "3 l 5", "3 l 6", ""}},
      {"live: open, step, escape", true, {kPress, kForward, kEscape}, {"3 l 4", "3 l 5", "3 l 4"}},
      {"plain: open, two steps, close",
       false,
       {kPress, kForward, kForward, kPress},
       {"", "", "", "3 l 6"}},
      {"plain: open, step, escape", false, {kPress, kForward, kEscape}, {"", "", ""}},
      {"plain: open, close", false, {kPress, kPress}, {"", ""}},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.name);
    QNTsvarManager fresh;
    WICcSlider1sv slider;
    slider.keyTranslator = &WICxltSelector;
    slider.setLive(c.live);
    ASSERT_EQ(1, slider.attach(&fresh, 3, nullptr));
    slider.set(4);
    slider.setFocus(true);
    std::vector<std::string> seen;
    for (const int32_t code : c.codes) {
      // The keys go in one by one because the queue has to be read between them.
      keys(slider, {code});
      seen.push_back(sent(fresh));
    }
    EXPECT_EQ(c.sentAfterEach, seen);
  }
}

// The value is (step + offset) * scale, and setting divides and drops the remainder: with scale
// 10, 35 lands on step 3, which reads back as 30.
TEST_F(Bound, SliderScaleAndOffset) {
  WICcSlider1sv slider;
  EXPECT_EQ(10, slider.count());
  slider.attach(&manager, 11, nullptr);
  slider.setScale(10);
  receive(le32(11) + le32('l') + le32(35));
  EXPECT_EQ(3, slider.selection());
  EXPECT_EQ(30, slider.get());
  EXPECT_EQ("", sent());  // the value from the core is not sent back
  slider.markChanged();
  EXPECT_EQ("11 l 30", sent());
  slider.set(120);  // step 12 lies outside the ten steps
  EXPECT_EQ(3, slider.selection());
  // With offset -2, 40 gives 40 / 10 + 2 = step 6, and step 6 reads back as (6 - 2) * 10 = 40.
  slider.setOffset(-2);
  slider.set(40);  // 40 / 10 + 2
  EXPECT_EQ(6, slider.selection());
  EXPECT_EQ(40, slider.get());
  // Scale 0 leaves nothing to divide by, so the set is ignored and step 6 stays.
  slider.setScale(0);
  slider.set(50);
  EXPECT_EQ(6, slider.selection());
}

TEST_F(Bound, NumberEntriesReadAndShowTheirText) {
  WICcTextbox2svS entry;
  entry.attach(&manager, 12, nullptr);
  // The empty value works both ways: empty text reads as -1, and setting -1 shows empty text.
  entry.setEmptyValue(true, -1);
  entry.setText("");
  EXPECT_EQ(-1, entry.get());
  entry.set(7);
  EXPECT_STREQ("7", entry.text().text());
  entry.set(-1);
  EXPECT_STREQ("", entry.text().text());
  // "$" introduces hexadecimal, so $1F is 31, and text that is no number reads as 0. 4294967295 is
  // FFFFFFFF in hex, whose 32 bits are -1 when signed.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"$1F", 31}, {"-45", -45}, {"#12", 12}, {"?5", 0}, {"4294967295", -1}};
  for (const auto& c : cases) {
    entry.setText(c.text);
    EXPECT_EQ(c.value, entry.get()) << c.text;
  }
  EXPECT_EQ("", sent());

  WICcTextbox2svU unsignedEntry;
  unsignedEntry.attach(&manager, 13, nullptr);
  // Above 2147483647, so a detour through a signed number would show a minus sign.
  unsignedEntry.set(4000000000u);
  EXPECT_STREQ("4000000000", unsignedEntry.text().text());
  unsignedEntry.setText("");
  EXPECT_EQ(0u, unsignedEntry.get());  // no empty value allowed
  unsignedEntry.setTextAndStore("80");
  EXPECT_EQ("13 u 80", sent());
  unsignedEntry.setTextAndStore("80");
  EXPECT_EQ("", sent());
}

TEST_F(Bound, TextEntriesMarkTheUsersCommitOnly) {
  struct Agent : WICvalueAgent<QNTastrc> {
    void valueChanged(WICctrlBase* /*control*/, const QNTastrc& text, int byProgram) override {
      seen.push_back(std::string(text.text()) + "/" + std::to_string(byProgram));
    }
    std::vector<std::string> seen;
  } agent;
  WICcTextbox2sv entry;
  entry.keyTranslator = &WICxltTextEntry;
  entry.setAgent(&agent);
  entry.attach(&manager, 2, nullptr);
  entry.setText("studio-a");
  EXPECT_EQ("", sent());
  entry.setFocus(true);
  // The first press opens the entry and the second commits it. The text is unchanged, yet it is
  // queued: unlike a selector, this entry marks a commit without a change. The agent hears the
  // earlier setText with 1 and this commit with 0.
  keys(entry, {kPress, kPress});
  EXPECT_EQ("2 s studio-a", sent());
  EXPECT_EQ((std::vector<std::string>{"studio-a/1", "studio-a/0"}), agent.seen);

  WICcTextbox2svS number;
  number.keyTranslator = &WICxltNumberEntry;
  number.setAgent(&agent);
  number.attach(&manager, 24, nullptr);
  number.setText("5004");
  number.setFocus(true);
  keys(number, {kPress, kPress});
  EXPECT_EQ("24 l 5004", sent());
  EXPECT_EQ(2u, agent.seen.size());  // the number entry does not tell its agent
}

TEST_F(Bound, AddressEntriesMarkEveryCommit) {
  WICcIPnumber2sv address;
  address.keyTranslator = &WICxltIPentry;
  address.attach(&manager, 3, nullptr);
  receive(le32(3) + le32('u') + le32(0xC0A80001));
  EXPECT_EQ(0xC0A80001u, address.value());
  EXPECT_EQ("", sent());
  address.setFocus(true);
  // The address is opened and closed without an edit and still goes out. 3232235521 is C0A80001 in
  // decimal.
  keys(address, {kPress, kPress});
  EXPECT_EQ("3 u 3232235521", sent());
}

// Values from the core reach every bound control and nothing goes back.
TEST_F(Bound, ADecodeFromTheNetworkIsNeverQueuedBack) {
  WICcMultiText1svS selectorS;
  WICcMultiText1svU selectorU;
  fill(selectorS, 40);
  fill(selectorU, 45);
  WICcSlider1sv slider;
  slider.attach(&manager, 39, nullptr);
  slider.setLive(true);
  WICcTextbox2sv name;
  name.attach(&manager, 2, nullptr);
  WICcTextbox2svS port;
  port.attach(&manager, 84, nullptr);
  WICcTextbox2svU seconds;
  seconds.attach(&manager, 15, nullptr);
  WICcIPnumber2sv gateway;
  gateway.attach(&manager, 5, nullptr);
  // The length 5 takes in the zero byte after "desk", which ends a text item. The seven items go
  // in one body, so a wrong length in one would shift the reading of those behind it.
  receive(le32(40) + le32('l') + le32(30) + le32(45) + le32('u') + le32(40) + le32(39) + le32('l') +
          le32(7) + le32(2) + le32('s') + std::string("desk", 5) + le32(84) + le32('l') +
          le32(8080) + le32(15) + le32('u') + le32(300) + le32(5) + le32('u') + le32(0x0A000001));
  EXPECT_EQ(2, selectorS.selection());
  EXPECT_EQ(3, selectorU.selection());
  EXPECT_EQ(7, slider.selection());
  EXPECT_STREQ("desk", name.text().text());
  EXPECT_STREQ("8080", port.text().text());
  EXPECT_STREQ("300", seconds.text().text());
  EXPECT_EQ(0x0A000001u, gateway.value());
  // Asked before sent(), since that call empties the queue.
  EXPECT_EQ(0, manager.changedCount());
  EXPECT_EQ("", sent());
  // The same controls then send what they show.
  for (QNTsvarBase* v : std::initializer_list<QNTsvarBase*>{&selectorS, &selectorU, &slider, &name,
                                                            &port, &seconds, &gateway})
    v->markChanged();
  EXPECT_EQ("40 l 30; 45 u 40; 39 l 7; 2 s desk; 84 l 8080; 15 u 300; 5 u 167772161", sent());
}

// A bound control looks exactly like its plain control in each state.
template <class Plain, class BoundControl, class Setup>
void sameLook(const std::string& name, const WICkeyxltBase& translator, Setup setup) {
  // One setup serves both controls, so it takes the plain class and the bound class has to derive
  // from it.
  Plain plain;
  BoundControl bound;
  for (WICctrlBase* c : std::initializer_list<WICctrlBase*>{&plain, &bound}) {
    c->keyTranslator = &translator;
    c->setSize({60, 14});
  }
  setup(plain);
  setup(bound);
  // The states build on one another: editing is entered by a press that needs the focus given in
  // the round before, so their order matters.
  for (const char* state : {"idle", "focused", "editing"}) {
    SCOPED_TRACE(name + " " + state);
    if (std::string(state) == "focused") {
      plain.setFocus(true);
      bound.setFocus(true);
    } else if (std::string(state) == "editing") {
      keys(plain, {kPress});
      keys(bound, {kPress});
    }
    // At (2, 2) a control of 60 by 14 leaves a margin of two pixels on each side. The whole
    // display is compared, so a stray pixel in the margin counts too.
    GRCdisplay shown({64, 18});
    GRCdisplay expected({64, 18});
    shown.clear(0);
    expected.clear(0);
    bound.draw(shown, {2, 2});
    plain.draw(expected, {2, 2});
    EXPECT_TRUE(std::equal(shown.pixels(), shown.pixels() + 64 * 18, expected.pixels()));
    EXPECT_TRUE(widgettest::saveGallery(shown, name + "-" + state));
  }
}

TEST(BoundLooks, EachBoundControlDrawsAsItsControl) {
  // The library is static and the font is declared ahead of the controls, so both outlive what
  // draws with them. The table has to be set before a font is looked up by name.
  static GRCfontlibM library;
  library.setTable(grcUiFontTable());
  GRCfont font;
  font.setData(library.findByName("F9x5p"));
  const auto selector = [&](WICcMultiText1& c) {
    c.setFont(&font);
    c.setTextColours(15, 15, 0);
    c.setFrameShades(2, 6, 12);
    c.setItems(":Off:On:Auto", nullptr);
  };
  sameLook<WICcMultiText1, WICcMultiText1svS>("WICcMultiText1svS", WICxltSelector, selector);
  sameLook<WICcMultiText1, WICcMultiText1svU>("WICcMultiText1svU", WICxltSelector, selector);
  sameLook<WICcSlider1, WICcSlider1sv>("WICcSlider1sv", WICxltSelector, [&](WICcSlider1& c) {
    c.setFont(font);
    c.setSelection(6);
  });
  const auto entry = [&](WICcTextbox2& c) {
    c.setFont(font);
    c.setFrameShades(2, 6, 12);
    c.setText("5004");
  };
  sameLook<WICcTextbox2, WICcTextbox2sv>("WICcTextbox2sv", WICxltTextEntry, entry);
  sameLook<WICcTextbox2, WICcTextbox2svS>("WICcTextbox2svS", WICxltNumberEntry, entry);
  sameLook<WICcTextbox2, WICcTextbox2svU>("WICcTextbox2svU", WICxltNumberEntry, entry);
  sameLook<WICcIPnumber2, WICcIPnumber2sv>("WICcIPnumber2sv", WICxltIPentry, [&](WICcIPnumber2& c) {
    c.setFont(font, 1);
    c.setValue(0xC0A80001);
  });
}

}  // namespace
