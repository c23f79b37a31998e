// The list base: the report sequences of its three modes as a table, focus, the
// disabled list, an agent that moves the list itself, the page and the indicator.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/widgets/ListProbes.h"
#include "widgets/WICcMultilineBase.h"
#include "widgets/WICkeyxlt.h"

namespace {

using namespace listtest;

// Draws nothing, so the tests see only the list's state, its reports and the changes it passes to
// its parent.
class Lines : public WICcMultilineBase {
 public:
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
};

// A focused list of count lines, visible at once, in a mode, with the line start
// selected before anything is reported.
struct Scene {
  Scene(int mode, int count, int visible, bool wrap, int start) {
    list.parent = &parent;
    list.keyTranslator = &kAllCodes;
    list.agent = &agent;
    list.tag = 42;
    list.setCount(count);
    list.setVisibleLines(visible, 1);
    list.setSelectMode(mode);
    list.setWrap(wrap);
    // A constructor cannot use the ASSERT macros, which return from the function, so a refused
    // focus is recorded as a failure and the setup goes on.
    EXPECT_TRUE(list.setFocus(true));
    list.setSelection(start);
    // Selecting the start line can already count as a change, so the counter is cleared and tests
    // count from zero.
    parent.changes = 0;
  }
  // The parent and the agent are declared ahead of the list that points to them, so they are built
  // before it and destroyed after it.
  ChangeCounter parent;
  RecordingAgent agent;
  Lines list;
};

// One row of the table: the first fields set up a Scene, keys are sent to it in turn, and the last
// five fields are what must hold afterwards.
struct KeyCase {
  const char* name;
  int mode;
  int count;
  int visible;
  bool wrap;
  int start;
  std::vector<int> keys;
  // One letter per key, H for handled and U for not. A key can be handled and still move nothing,
  // as with next on the last line when wrap is off.
  const char* handled;
  // Each report is (old, new, direction), where direction 0 is a tentative choice, 1 a commit and
  // -1 a cancel. In edit mode the old value is the line selected when editing began, so it stays
  // the same through all turns until the commit.
  std::vector<Report> reports;
  int selection;
  int top;
  // 0 is idle, 1 focused and 2 editing.
  int state;
};

// Mode 0 is edit, 1 view and 2 direct. A page key moves by one line less than the page: with 4
// lines shown, page up goes from 9 to 6 and page down from 1 to 4, stopping at the first or last
// line. In view mode the selection is the top itself and ends at count minus page, so 10 lines
// with 4 shown stop at 6, and nothing is reported. The direct rows report 0 as the old value even
// when the start line is 3.
const KeyCase kKeyCases[] = {
    {"edit mode, focused: a turn moves the focus instead",
     0,
     10,
     1,
     false,
     3,
     {kKnobForward},
     "U",
     {},
     3,
     3,
     1},
    {"edit mode: press, turn, press",
     0,
     10,
     1,
     false,
     3,
     {kKnobPress, kKnobForward, kKnobPress},
     "HHH",
     {{3, 3, 0}, {3, 4, 0}, {3, 4, 1}},
     4,
     4,
     1},
    {"edit mode: two steps down and escape",
     0,
     10,
     4,
     false,
     2,
     {kKnobPress, kKnobForward, kKnobForward, kEscape},
     "HHHH",
     {{2, 2, 0}, {2, 3, 0}, {2, 4, 0}, {2, 2, -1}},
     2,
     2,
     1},
    {"edit mode: escape while only focused", 0, 10, 4, false, 2, {kEscape}, "U", {}, 2, 0, 1},
    {"edit mode: accept commits",
     0,
     10,
     4,
     false,
     2,
     {kKnobPress, kKnobForward, kAcceptKey},
     "HHH",
     {{2, 2, 0}, {2, 3, 0}, {2, 3, 1}},
     3,
     0,
     1},
    {"last line, next, wrap off",
     0,
     5,
     5,
     false,
     4,
     {kKnobPress, kKnobForward},
     "HH",
     {{4, 4, 0}},
     4,
     0,
     2},
    {"last line, next, wrap on",
     0,
     5,
     5,
     true,
     4,
     {kKnobPress, kKnobForward},
     "HH",
     {{4, 4, 0}, {4, 0, 0}},
     0,
     0,
     2},
    {"first line, previous, wrap on",
     0,
     5,
     5,
     true,
     0,
     {kKnobPress, kKnobBack},
     "HH",
     {{0, 0, 0}, {0, 4, 0}},
     4,
     0,
     2},
    {"page up from 9 with 4 lines",
     0,
     20,
     4,
     false,
     9,
     {kKnobPress, kPageUpKey},
     "HH",
     {{9, 9, 0}, {9, 6, 0}},
     6,
     6,
     2},
    {"page up from 2",
     0,
     20,
     4,
     false,
     2,
     {kKnobPress, kPageUpKey},
     "HH",
     {{2, 2, 0}, {2, 0, 0}},
     0,
     0,
     2},
    {"page up from 0, wrap off",
     0,
     20,
     4,
     false,
     0,
     {kKnobPress, kPageUpKey},
     "HH",
     {{0, 0, 0}},
     0,
     0,
     2},
    {"page down from 1",
     0,
     20,
     4,
     false,
     1,
     {kKnobPress, kPageDownKey},
     "HH",
     {{1, 1, 0}, {1, 4, 0}},
     4,
     4,
     2},
    {"page down stops at the last line",
     0,
     6,
     4,
     false,
     4,
     {kKnobPress, kPageDownKey},
     "HH",
     {{4, 4, 0}, {4, 5, 0}},
     5,
     4,
     2},
    {"page down at the last line, wrap on",
     0,
     6,
     4,
     true,
     5,
     {kKnobPress, kPageDownKey},
     "HH",
     {{5, 5, 0}, {5, 0, 0}},
     0,
     0,
     2},
    {"last and first",
     0,
     8,
     4,
     false,
     2,
     {kKnobPress, kLastKey, kLastKey, kFirstKey, kFirstKey},
     "HHHHH",
     {{2, 2, 0}, {2, 7, 0}, {2, 0, 0}},
     0,
     0,
     2},
    {"top follows: line 4 to 5 of 20 with 5 shown",
     0,
     20,
     5,
     false,
     4,
     {kKnobPress, kKnobForward},
     "HH",
     {{4, 4, 0}, {4, 5, 0}},
     5,
     5,
     2},
    {"top follows upwards",
     0,
     20,
     5,
     false,
     5,
     {kKnobPress, kKnobBack},
     "HH",
     {{5, 5, 0}, {5, 4, 0}},
     4,
     4,
     2},
    {"direct mode: a turn reports at once",
     2,
     10,
     4,
     false,
     0,
     {kKnobForward, kKnobForward},
     "HH",
     {{0, 1, 0}, {0, 2, 0}},
     2,
     0,
     1},
    {"direct mode: press commits, then reports the line",
     2,
     10,
     4,
     false,
     3,
     {kKnobPress},
     "H",
     {{0, 3, 1}, {0, 3, 0}},
     3,
     0,
     1},
    {"direct mode: accept", 2, 10, 4, false, 3, {kAcceptKey}, "H", {{0, 3, 1}, {0, 3, 0}}, 3, 0, 1},
    {"direct mode: escape goes to the window", 2, 10, 4, false, 3, {kEscape}, "U", {}, 3, 0, 1},
    {"view mode: page down near the end",
     1,
     10,
     4,
     false,
     5,
     {kPageDownKey, kPageDownKey},
     "HH",
     {},
     6,
     6,
     1},
    {"view mode: the knob scrolls the page",
     1,
     10,
     4,
     false,
     0,
     {kKnobForward, kKnobForward, kKnobBack},
     "HHH",
     {},
     1,
     1,
     1},
    {"view mode: at the end and at the start",
     1,
     10,
     4,
     false,
     0,
     {kKnobBack, kPageUpKey, kLastKey, kFirstKey},
     "HHHH",
     {},
     0,
     0,
     1},
    {"view mode: page up", 1, 10, 4, false, 5, {kPageUpKey, kPageUpKey}, "HH", {}, 0, 0, 1},
    {"view mode: press, accept and escape are not its keys",
     1,
     10,
     4,
     false,
     0,
     {kKnobPress, kAcceptKey, kEscape},
     "UUU",
     {},
     0,
     0,
     1},
    {"a key without a code",
     0,
     10,
     4,
     false,
     0,
     {kKnobPress, 7, 14 + kWicReleaseKey},
     "HUU",
     {{0, 0, 0}},
     0,
     0,
     2},
};

TEST(ListBase, KeysAndReportsOfEachMode) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    Scene s(c.mode, c.count, c.visible, c.wrap, c.start);
    // The keys must be sent before the checks below, which look at what the whole sequence left
    // behind.
    EXPECT_EQ(c.handled, press(s.list, c.keys));
    EXPECT_EQ(c.reports, s.agent.reports);
    EXPECT_EQ(c.selection, s.list.selection());
    EXPECT_EQ(c.top, s.list.top());
    EXPECT_EQ(c.state, s.list.state());
    // Without a report the agent still holds its initial null control and tag -1, so sender and
    // tag are compared only for rows that report.
    if (!c.reports.empty()) {
      EXPECT_EQ(&s.list, s.agent.lastControl);
      EXPECT_EQ(42, s.agent.lastTag);
    }
    // Every handled key that moved or reported asks for a repaint.
    if (c.handled[0] == 'H' && !c.reports.empty()) {
      EXPECT_GT(s.parent.changes, 0);
    }
  }
}

TEST(ListBase, ItsDefaults) {
  Lines list;
  EXPECT_EQ(0, list.state());
  EXPECT_EQ(0, list.count());
  EXPECT_EQ(1, list.visibleLines());
  EXPECT_EQ(0, list.selection());
  EXPECT_EQ(0, list.top());
  EXPECT_EQ(0, list.selectMode());
  EXPECT_FALSE(list.wrap());
  EXPECT_TRUE(list.emptyText.isEmpty());
  EXPECT_EQ(1, list.scrollStep());
  EXPECT_TRUE(list.enabled());
  EXPECT_EQ(nullptr, list.indicator);
  EXPECT_EQ(nullptr, list.agent);
}

// Four separate reasons to leave a key alone: no focus, no lines, no translator, and a message
// already marked as handled.
TEST(ListBase, AnIdleOrEmptyListOrOneWithoutTranslatorIgnoresKeys) {
  Scene idle(0, 10, 4, false, 0);
  idle.list.setFocus(false);
  EXPECT_EQ("U", press(idle.list, {kKnobPress}));
  Scene empty(0, 0, 4, false, 0);
  EXPECT_EQ("U", press(empty.list, {kKnobPress}));
  Scene bare(0, 10, 4, false, 0);
  bare.list.keyTranslator = nullptr;
  EXPECT_EQ("U", press(bare.list, {kKnobPress}));
  EXPECT_TRUE(idle.agent.reports.empty() && empty.agent.reports.empty() &&
              bare.agent.reports.empty());
  // A handled message is not acted on again.
  Scene done(0, 10, 4, false, 0);
  WICkeyMsg message(kKnobPress);
  message.handled = true;
  done.list.onKey(message, false);
  // Still focused; had the press been acted on, the state would be 2.
  EXPECT_EQ(1, done.list.state());
}

// With the second argument of onKey true, the list passes the message to its messageAgent and does
// not act on the key itself, so a press does not start editing.
TEST(ListBase, TheSecondPassOnlyReachesTheMessageAgent) {
  struct Agent : WICctrlMsgAgent {
    void onMessage(WICctrlBase* /*sender*/, WICkeyMsg& /*message*/) override { ++calls; }
    int calls = 0;
  } messages;
  Scene s(0, 10, 4, false, 0);
  s.list.messageAgent = &messages;
  WICkeyMsg message(kKnobPress);
  s.list.onKey(message, true);
  EXPECT_EQ(1, messages.calls);
  EXPECT_EQ(1, s.list.state());
  EXPECT_TRUE(s.agent.reports.empty());
}

TEST(ListBase, FocusTakenWhileEditingDiscardsTheChoice) {
  Scene s(0, 10, 4, false, 1);
  press(s.list, {kKnobPress, kKnobForward, kKnobForward, kKnobForward, kKnobForward});
  ASSERT_EQ(5, s.list.selection());
  s.agent.reports.clear();
  s.parent.changes = 0;
  EXPECT_TRUE(s.list.setFocus(false));
  EXPECT_EQ(std::vector<Report>{Report(1, 1, 1)}, s.agent.reports);
  EXPECT_EQ(1, s.list.selection());
  EXPECT_EQ(0, s.list.state());
  EXPECT_EQ(1, s.parent.changes);
  // Idle already: nothing more.
  EXPECT_TRUE(s.list.setFocus(false));
  EXPECT_EQ(1, s.parent.changes);
}

TEST(ListBase, FocusLeftWhileEditingWithoutMoveReportsNothing) {
  Scene s(0, 10, 4, false, 3);
  press(s.list, {kKnobPress});
  s.agent.reports.clear();
  EXPECT_TRUE(s.list.setFocus(false));
  EXPECT_TRUE(s.agent.reports.empty());
  EXPECT_EQ(0, s.list.state());
}

TEST(ListBase, ADisabledListRefusesFocusAndPress) {
  Scene s(0, 10, 4, false, 0);
  press(s.list, {kKnobPress});
  ASSERT_EQ(2, s.list.state());
  s.parent.changes = 0;
  // Disabling ends editing but keeps the focus: the state drops from 2 to 1 with one change for
  // the parent.
  s.list.setEnabled(false);
  EXPECT_EQ(1, s.list.state());
  EXPECT_EQ(1, s.parent.changes);
  EXPECT_EQ("U", press(s.list, {kKnobPress}));
  // Giving up the focus still works while disabled; only taking it is refused.
  EXPECT_TRUE(s.list.setFocus(false));
  EXPECT_FALSE(s.list.setFocus(true));
  EXPECT_EQ(0, s.list.state());
  Scene direct(2, 10, 4, false, 0);
  direct.list.setEnabled(false);
  EXPECT_EQ("U", press(direct.list, {kKnobPress}));
}

// Moves the list to line 7 whenever it hears a tentative choice.
class MovingAgent : public RecordingAgent {
 public:
  // Calls back into the list from inside its own report. The test on 7 keeps the agent from
  // answering a report of the line it asks for.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override {
    RecordingAgent::valueChanged(control, tag, oldValue, newValue, direction);
    if (direction == 0 && newValue != 7) list->setSelection(7);
  }
  WICcMultilineBase* list = nullptr;
};

TEST(ListBase, AnAgentThatMovesTheListKeepsItsChoice) {
  Scene s(2, 10, 4, false, 2);
  MovingAgent moving;
  moving.list = &s.list;
  s.list.agent = &moving;
  press(s.list, {kKnobForward});
  // The turn from 2 to 3 gives the only report, since setSelection is silent towards the agent.
  // The list must not write its own 3 over the 7 once the agent returns.
  EXPECT_EQ(std::vector<Report>{Report(0, 3, 0)}, moving.reports);
  EXPECT_EQ(7, s.list.selection());
}

TEST(ListBase, SetSelectionLeavesEditingAndIgnoresLinesOutside) {
  Scene s(0, 10, 4, false, 0);
  press(s.list, {kKnobPress});
  s.agent.reports.clear();
  s.parent.changes = 0;
  // With 10 lines the valid range is 0 to 9, so 10 and -1 are ignored entirely and editing goes
  // on.
  s.list.setSelection(10);
  s.list.setSelection(-1);
  EXPECT_EQ(2, s.list.state());
  EXPECT_EQ(0, s.parent.changes);
  s.list.setSelection(6);
  EXPECT_EQ(6, s.list.selection());
  EXPECT_EQ(1, s.list.state());
  EXPECT_EQ(1, s.parent.changes);
  // A selection made by the program tells the parent, for the repaint, but not the agent.
  EXPECT_TRUE(s.agent.reports.empty());
}

TEST(ListBase, SetEditingOnlyInEditModeAndWhenFocused) {
  Scene s(0, 10, 4, false, 2);
  s.list.setEditing(true);
  EXPECT_EQ(2, s.list.state());
  EXPECT_EQ(1, s.parent.changes);
  // This ends the editing begun above, so it has to be started again before the knob can move the
  // line from 5 to 6.
  s.list.setSelection(5);
  s.list.setEditing(true);
  press(s.list, {kKnobForward});
  s.list.setEditing(false);
  EXPECT_EQ(1, s.list.state());
  // The change stays and becomes the line a later cancel returns to.
  EXPECT_EQ(6, s.list.savedSelection());
  EXPECT_EQ(6, s.list.selection());
  Scene direct(2, 10, 4, false, 0);
  direct.list.setEditing(true);
  EXPECT_EQ(1, direct.list.state());
  Scene idle(0, 10, 4, false, 0);
  idle.list.setFocus(false);
  idle.list.setEditing(true);
  EXPECT_EQ(0, idle.list.state());
}

TEST(ListBase, CountPageAndModeResetTheChoice) {
  Scene s(0, 20, 4, false, 9);
  press(s.list, {kKnobPress});
  s.parent.changes = 0;
  // A negative count is taken as 0, and the change of count also ends editing.
  s.list.setCount(-3);
  EXPECT_EQ(0, s.list.count());
  EXPECT_EQ(0, s.list.selection());
  EXPECT_EQ(1, s.list.state());
  s.list.setCount(20);
  s.list.setSelection(9);
  s.list.setVisibleLines(-2, 7);
  EXPECT_EQ(0, s.list.visibleLines());
  EXPECT_EQ(0, s.list.top());
  s.list.setSelection(9);
  s.list.setSelectMode(5);
  EXPECT_EQ(2, s.list.selectMode());
  EXPECT_EQ(0, s.list.selection());
  s.list.setSelectMode(-1);
  EXPECT_EQ(0, s.list.selectMode());
  EXPECT_EQ(2, s.parent.changes);  // only the two selections
}

// The step is held between 1 and one line less than the page, with 1 winning for very small pages:
// 5 lines with step 9 give 4, and 1 line with step 4 gives 1.
TEST(ListBase, TheScrollStep) {
  Lines list;
  const struct {
    int visible, step, expected;
  } cases[] = {{5, 0, 1}, {5, 1, 1}, {5, 3, 3}, {5, 9, 4}, {1, 4, 1}, {0, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.visible) + " lines, step " + std::to_string(c.step));
    list.setVisibleLines(c.visible, c.step);
    EXPECT_EQ(c.expected, list.scrollStep());
  }
}

TEST(ListBase, AStepOfAPageShowsTheNextPageFromTheLastLine) {
  Lines list;
  list.setCount(20);
  list.setVisibleLines(6, 5);
  list.scrollTo(6);
  EXPECT_EQ(5, list.top());
  list.scrollTo(4);
  EXPECT_EQ(0, list.top());
  list.scrollTo(19);
  EXPECT_EQ(15, list.top());
}

TEST(ListBase, TheIndicatorFollows) {
  ChangeCounter indicatorParent;
  struct Indicator : WICcPositionAgent {
    void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  } indicator;
  Scene s(0, 20, 4, false, 0);
  indicator.parent = &indicatorParent;
  s.list.indicator = &indicator;
  // Setting the pointer alone sends nothing, so the first values are pushed by hand.
  s.list.updateIndicator();
  EXPECT_EQ(0, indicator.position);
  EXPECT_EQ(4, indicator.page);
  EXPECT_EQ(20, indicator.count);
  EXPECT_EQ(1, indicatorParent.changes);
  s.list.updateIndicator();
  // The same values again cause no second change, which spares a repaint.
  EXPECT_EQ(1, indicatorParent.changes);
  press(s.list, {kKnobPress, kKnobForward});
  EXPECT_EQ(1, indicator.position);
  s.list.setCount(7);
  // A new count reaches the indicator without another call to updateIndicator, together with the
  // selection it resets.
  EXPECT_EQ(0, indicator.position);
  EXPECT_EQ(7, indicator.count);
}

}  // namespace
