// The popup as tables under a plain desktop with the system page behind it: the stack of
// 29, the time line under the system page's time zone against python3's datetime, the
// keys through the stack, the withdrawals, the help texts and a long text scrolled, with
// pictures.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "app/ui/framework/R7helpTexts.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

// The text that a help id without an entry of its own leads to; both the popup tests and the pool
// test compare with it.
constexpr const char* kNoHelp = "Sorry, there is no help available for this item.";

// Members are built in the order of their declaration: the unit root and the timer host stand
// before the model, the display before the desktop that draws on it, and the model before the
// system page and the popup that take its address. Moving one of them changes what its users find
// at construction.
struct PopupScreen {
  PopupScreen()
      : model(nullptr, false, nullptr), desk(display, 0), system(&model), popup(&model, nullptr) {
    system.setSize({256, 64});
    desk.add(&system, false, true);
    desk.add(&popup, false, true);
    // The popup starts hidden, so shown() is false until the first message.
    popup.notify(kWicHide, &popup);
    model.popup = &popup;
  }
  // The system page and the popup are declared after the desktop and are destroyed before it, so
  // the desktop has to let go of them here.
  ~PopupScreen() { desk.removeAll(false); }

  // True only while the popup is the topmost visible child. A popup that is covered by the
  // activated system page counts as not shown, although it still holds its messages.
  bool shown() const { return desk.topVisible() == &popup; }
  // Hands the key straight to the popup, past the desktop, and returns whether the popup took it.
  bool key(int32_t code) {
    WICkeyMsg message(code);
    popup.onKey(message, false);
    return message.handled;
  }
  // Copies the texts in the stack's own order, the most recently covered message first. The
  // message in view is not part of the stack.
  std::vector<std::string> stackTexts() const {
    std::vector<std::string> out;
    for (const R7popup::M& m : popup.stack()) out.emplace_back(m.text.text());
    return out;
  }
  void picture(const std::string& name) {
    display.clear(0);
    desk.draw(display, {0, 0});
    EXPECT_TRUE(qntest::keptAsPng(display, name));
  }

  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  R7sysifc model;
  GRCdisplay display{GRCpoint{256, 64}};
  WICdesktopSimple desk;
  R7setupSystem system;
  R7popup popup;
};

TEST(Popup, ThirtyOneMessagesLeaveTheLastShownAndTwentyNineStacked) {
  PopupScreen s;
  EXPECT_EQ(-1, s.popup.type());
  EXPECT_FALSE(s.shown());
  // Each show pushes the message in view onto the stack. After 31 of them message 31 is in view
  // and 30 were pushed; the stack keeps 29, so message 1 drops off the far end.
  for (int i = 1; i <= 31; ++i) s.popup.show(("message " + std::to_string(i)).c_str(), 0, i);
  EXPECT_TRUE(s.shown());
  EXPECT_STREQ("message 31", s.popup.text().text());
  EXPECT_EQ(31, s.popup.type());
  const std::vector<std::string> stacked = s.stackTexts();
  ASSERT_EQ(29u, stacked.size());
  EXPECT_EQ("message 30", stacked.front());
  EXPECT_EQ("message 2", stacked.back());  // the first one is gone
  s.picture("ui-popup-message");
}

TEST(Popup, TheTimeLineAddsTheTimeZoneOfTheSystemPage) {
  PopupScreen s;
  // 2014-03-07 15:05:09 UTC in microseconds since 1601, from python3.
  int status = -1;
  const std::string computed = qntest::pythonOutput(
      "import datetime\n"
      "e = datetime.datetime(1601, 1, 1)\n"
      "t = datetime.datetime(2014, 3, 7, 15, 5, 9, 250000)\n"
      "us = (t - e) // datetime.timedelta(microseconds=1)\n"
      "print(us)\n"
      "for m in (60, 345, -570, 0):\n"
      "    print((t + datetime.timedelta(minutes=m)).strftime('%Y-%m-%d %H:%M:%S'))\n",
      &status);
  ASSERT_EQ(0, status) << computed;
  std::vector<std::string> lines;
  // Splits at each newline and also keeps the piece after the last one. Five lines are expected,
  // so the output has to come without its final newline: with it, at would reach size() and an
  // empty sixth line would be added.
  for (size_t at = 0; at <= computed.size();) {
    const size_t end = computed.find('\n', at);
    lines.push_back(computed.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  ASSERT_EQ(5u, lines.size());
  const uint64_t time = std::stoull(lines[0]);

  struct Case {
    int32_t offset;
    const std::string& expected;
  };
  // The strings are references into lines, which must not change while the cases are in use. From
  // 15:05:09 an offset of 345 minutes leads to 20:50:09 and -570 to 05:35:09 on the same day; the
  // result for offset 0 is kept for the last check.
  const Case cases[] = {{60, lines[1]}, {345, lines[2]}, {-570, lines[3]}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, s.system.timeZone->set(c.offset));
    // The popup has no offset of its own: what was just set on the system page's row must be what
    // it reports.
    EXPECT_EQ(c.offset, s.popup.timeZoneMinutes());
    s.popup.dismiss(0);
    s.popup.show("Call from studio", time, 3);
    EXPECT_EQ("Call from studio\n" + c.expected, std::string(s.popup.text().text())) << c.offset;
    EXPECT_EQ(c.expected, std::string(R7popup::timeLine(time, c.offset).text()));
  }
  s.picture("ui-popup-timeline");
  // A time of 0 (or one that is negative as a signed value) has no date line.
  s.popup.show("No time", 0, 3);
  EXPECT_STREQ("No time", s.popup.text().text());
  s.popup.show("Bad time", uint64_t{1} << 63, 3);
  EXPECT_STREQ("Bad time", s.popup.text().text());
  EXPECT_EQ(lines[4], std::string(R7popup::timeLine(time, 0).text()));
}

TEST(Popup, KeysStepThroughTheStackOrDropIt) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    // Runs parallel to keys: entry i is the text in view after key i, so both lists need the same
    // length.
    std::vector<std::string> shownAfter;  // "" for hidden
  };
  const Case cases[] = {
      {"key 0 forgets the stack", {0}, {""}},
      {"knob presses step back", {14, 14, 14, 14}, {"third", "second", "first", ""}},
      {"ESC steps back", {15, 15, 15, 15}, {"third", "second", "first", ""}},
      {"other keys are swallowed", {5, 13, 0}, {"fourth", "fourth", ""}},
  };
  for (const Case& c : cases) {
    PopupScreen s;
    for (const char* text : {"first", "second", "third", "fourth"}) s.popup.show(text, 0, 0);
    // Four messages leave "fourth" in view and three on the stack.
    ASSERT_EQ(3u, s.popup.stack().size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      // Even a key that changes nothing must be reported as handled. Keys 5 and 13 leave "fourth"
      // in view, and the closing 0 empties the stack for the check after the loop.
      EXPECT_TRUE(s.key(c.keys[i])) << c.what;
      const std::string& expected = c.shownAfter[i];
      EXPECT_EQ(!expected.empty(), s.shown()) << c.what << " key " << i;
      if (!expected.empty()) {
        EXPECT_EQ(expected, std::string(s.popup.text().text())) << c.what;
      }
    }
    EXPECT_TRUE(s.popup.stack().empty()) << c.what;
  }
}

TEST(Popup, DismissWithdrawsATypeOnlyWhileOnTop) {
  struct Case {
    const char* what;
    int32_t type;
    std::string shown;  // "" for hidden
    std::vector<std::string> stacked;
  };
  // Shown: "c" of type 3; stacked: "b2" type 5, "b" type 5, "a" type 3.
  const Case cases[] = {
      {"type 0 drops everything", 0, "", {}},
      {"a negative type too", -2, "", {}},
      {"a stacked type leaves the shown one", 5, "c", {"a"}},
      {"the shown type brings the next one", 3, "b2", {"b"}},
      {"a type nobody has", 9, "c", {"b2", "b", "a"}},
  };
  for (const Case& c : cases) {
    PopupScreen s;
    s.popup.show("a", 0, 3);
    s.popup.show("b", 0, 5);
    s.popup.show("b2", 0, 5);
    s.popup.show("c", 0, 3);
    // A type is withdrawn from the stack as well as from view. Type 3 removes "c" and also the
    // stacked "a", so "b2" comes into view with only "b" behind it. Type 5 removes "b2" and "b"
    // and leaves "c" with "a" behind it.
    s.popup.dismiss(c.type);
    EXPECT_EQ(!c.shown.empty(), s.shown()) << c.what;
    if (!c.shown.empty()) {
      EXPECT_EQ(c.shown, std::string(s.popup.text().text())) << c.what;
    }
    EXPECT_EQ(c.stacked, s.stackTexts()) << c.what;
  }

  // Not on top: nothing happens, and the stacked messages come back later.
  PopupScreen s;
  s.popup.show("a", 0, 5);
  s.popup.show("b", 0, 3);
  // Activating the system page puts it above the popup. Neither dismiss below may then change the
  // messages, not even type 0, which otherwise drops everything.
  R7win::activate(&s.system);
  ASSERT_FALSE(s.shown());
  s.popup.dismiss(5);
  s.popup.dismiss(0);
  EXPECT_EQ(std::vector<std::string>{"a"}, s.stackTexts());
  R7win::activate(&s.popup);
  // The popup is on top again with "b" in view; ESC drops "b" and brings back "a" together with
  // its type 5.
  EXPECT_TRUE(s.key(15));
  EXPECT_STREQ("a", s.popup.text().text());
  EXPECT_EQ(5, s.popup.type());
}

TEST(Popup, HelpShowsItsTextOrTheFallBack) {
  struct Case {
    int32_t id;
    std::string start;
  };
  const Case cases[] = {
      {36, "Press ESC to exit this help screen. Turn the rotary knob"},
      {62, kNoHelp},
      {999, kNoHelp},
      {0, kNoHelp},
      {66,
       "This must be a system-wide unique number in the range 1-32767. 0 disables the "
       "output of a Tessline stream."},
  };
  for (const Case& c : cases) {
    PopupScreen s;
    s.popup.showHelp(c.id);
    EXPECT_TRUE(s.shown()) << c.id;
    // rfind with position 0 can only match at the start, so a result of 0 means that the text
    // begins with c.start. The whole text of id 36 is longer than the part given here.
    EXPECT_EQ(0u, std::string(s.popup.text().text()).rfind(c.start, 0)) << c.id;
    EXPECT_EQ(0, s.popup.type());
  }
}

TEST(Popup, ALongTextIsWrappedAndTheKnobScrollsIt) {
  PopupScreen s;
  s.popup.showHelp(36);
  WICcMultiText1& list = s.popup.textList();
  // The text must have more lines than fit, or the knob would have nothing to scroll.
  EXPECT_GT(list.count(), list.visibleLines());
  EXPECT_EQ(0, list.top());
  s.picture("ui-popup-help-top");
  // For a text this long the popup uses key 13 to move the list. It still reports the key as
  // handled and stays in view.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.key(13));
  EXPECT_GT(list.top(), 0);
  EXPECT_TRUE(s.shown());
  // The indicator must count the wrapped lines of the list.
  EXPECT_EQ(list.count(), s.popup.indicator().count);
  s.picture("ui-popup-help-scrolled");
  // These steps run on towards the end of the text for the last picture; whether each one is
  // handled is not checked.
  for (int i = 0; i < 100; ++i) s.key(13);
  s.picture("ui-popup-help-end");
  EXPECT_TRUE(s.key(15));
  EXPECT_FALSE(s.shown());
}

TEST(HelpTexts, SeventyOneTextsWithTheThreeQuotedOnesAndNoneFor62) {
  EXPECT_EQ(71, R7helpCount());
  const QNTstringPool& pool = R7helpPool();
  EXPECT_EQ(0, pool.defaultId);
  EXPECT_EQ(0, pool.defaultSubId);
  EXPECT_EQ(71, pool.count());
  EXPECT_STREQ(kNoHelp, pool.lookup(0, 0));
  // An id without an entry falls back to the entry at defaultId and defaultSubId, both 0 here, so
  // the answer is the same text as for id 0.
  EXPECT_STREQ(kNoHelp, pool.lookup(62, 0));
  EXPECT_STREQ(
      "This must be a system-wide unique number in the range 1-32767. 0 disables the output "
      "of a Tessline stream.",
      pool.lookup(66, 0));
  const std::string help36 = pool.lookup(36, 0);
  EXPECT_EQ(0u, help36.rfind("Press ESC to exit this help screen.", 0));
  EXPECT_NE(std::string::npos,
            help36.find("\nTo dial a remote side directly press the CONN button. To add entries "
                        "to the phonebook manually or by browsing the TAVIX-server go to "
                        "'Phonebook'."));
  EXPECT_EQ(4, static_cast<int>(std::count(help36.begin(), help36.end(), '\n')));
  // Ids 32 to 102 are 71 numbers; without 62 they leave 70 texts, and the fall-back entry at id 0
  // makes up the count of 71. A new help text changes the counts above, and this range too if its
  // id lies outside it.
  for (int32_t id = 32; id <= 102; ++id) {
    if (id == 62) continue;
    const char* text = pool.lookup(id, 0);
    ASSERT_NE(nullptr, text) << id;
    EXPECT_STRNE(kNoHelp, text) << id;
    EXPECT_GT(std::string(text).size(), 20u) << id;
  }
  // With sub id 0 throughout, the lookups with 0 as second argument can reach each entry.
  for (int i = 0; i < pool.count(); ++i) EXPECT_EQ(0, pool.at(i)->subId);
}

}  // namespace
