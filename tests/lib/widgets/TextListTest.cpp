// Text lists: filling from separator strings, tables, arrays, argument lists and
// wrapped text; what each change resets and reports; the layout of the lines; the
// painting hooks; the sort; the jump by the first letter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCtext.h"
#include "lib/widgets/ListProbes.h"
#include "widgets/WICcMultiTxtBase.h"
#include "widgets/WICkeyxlt.h"

namespace {

using namespace listtest;

// A text list whose hooks record what they are asked to paint.
class Probe : public WICcMultiTxtBase {
 public:
  // The text is copied into its own string, so a recorded line can still be compared after the
  // list has been refilled or cleared.
  struct Line {
    GRCpoint position;
    GRCpoint size;
    std::string text;
    int flags;
  };
  int32_t lineHeight() const override { return fontHeight; }
  void drawFrame(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override { ++frames; }
  void drawItem(GRCdisplay& /*display*/, const GRCpoint& position, const GRCpoint& size,
                const Rec& item, int flags) override {
    lines.push_back({position, size, item.text.text(), flags});
  }
  // Stands in for the font: the layout sees it through lineHeight(), and a test sets 0 to act as
  // if no font were there.
  int32_t fontHeight = 10;
  int frames = 0;
  std::vector<Line> lines;
};

struct Item {
  std::string text;
  int value;
  bool operator==(const Item& other) const = default;
};

// Goes by itemCount() and not count(): without a font the list reports no lines although its items
// are still there, so the two can differ.
std::vector<Item> itemsOf(const WICcMultiTxtBase& list) {
  std::vector<Item> items;
  for (int i = 0; i < list.itemCount(); ++i) {
    items.push_back({list.item(i)->text.text(), list.item(i)->value});
  }
  return items;
}

// A list of 10 lines, focused, editing from line 3, with a counting parent.
struct Busy {
  // The order matters: the selection is set before the press, so that 3 is the line editing starts
  // from, and the parent's counter is cleared last, so that a test counts only what it causes
  // itself.
  Busy() {
    list.parent = &parent;
    list.keyTranslator = &kAllCodes;
    list.setItemList({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    list.setFocus(true);
    list.setSelection(3);
    press(list, {kKnobPress});
    parent.changes = 0;
  }
  // State 1 is focused and 2 is editing. A reset thus ends the editing but keeps the focus, and
  // takes selection and top line back to 0.
  void expectReset(int items, const char* what) const {
    SCOPED_TRACE(what);
    EXPECT_EQ(items, list.itemCount());
    EXPECT_EQ(items, list.count());
    EXPECT_EQ(0, list.selection());
    EXPECT_EQ(0, list.top());
    EXPECT_EQ(1, list.state());
  }
  ChangeCounter parent;
  Probe list;
};

// The first character is the separator, whatever it is. An empty text between two separators is an
// item, but a separator at the end adds none: ":a::b:" gives a, an empty item and b. Values go by
// position and count the empty item, so b gets 7; without values an item gets its index.
TEST(TextList, FillingFromSeparatorStrings) {
  const int32_t values[] = {5, 6, 7, 8};
  const struct {
    const char* list;
    const int32_t* values;
    std::vector<Item> items;
  } cases[] = {
      {":Off:On", nullptr, {{"Off", 0}, {"On", 1}}},
      {":a::b:", values, {{"a", 5}, {"", 6}, {"b", 7}}},
      {"|x|y z", values, {{"x", 5}, {"y z", 6}}},
      {":", nullptr, {}},
      {"", nullptr, {}},
      {"::", nullptr, {{"", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    Probe list;
    list.setItems(c.list, c.values);
    EXPECT_EQ(c.items, itemsOf(list));
    EXPECT_EQ(static_cast<int>(c.items.size()), list.count());
  }
}

// The forms end differently. Tables, arrays and argument lists stop at a null or an empty text, so
// the entries behind it are lost; the text-first entries stop only at a null and keep an empty
// text as an item. A null table or array empties the list.
TEST(TextList, FillingFromTablesArraysAndArgumentLists) {
  const WICcMultiTxtBase::ValueText table[] = {{10, "ten"}, {20, "twenty"}, {30, ""}, {40, "x"}};
  const WICcMultiTxtBase::ValueText nullEnded[] = {{1, "one"}, {2, nullptr}};
  const WICcMultiTxtBase::TextValue entries[] = {{"a", 3}, {"", 4}, {"b", 5}, {nullptr, 6}};
  const char* const texts[] = {"p", "q", "", "r"};
  const char* const nullTexts[] = {"p", nullptr, "r"};
  const int32_t values[] = {-1, -2, -3};
  Probe list;
  list.setItemsFromTable(table);
  EXPECT_EQ((std::vector<Item>{{"ten", 10}, {"twenty", 20}}), itemsOf(list));
  list.setItemsFromTable(nullEnded);
  EXPECT_EQ((std::vector<Item>{{"one", 1}}), itemsOf(list));
  list.setItemsFromTable(nullptr);
  EXPECT_EQ(0, list.count());
  list.setItemsFromEntries(entries);
  EXPECT_EQ((std::vector<Item>{{"a", 3}, {"", 4}, {"b", 5}}), itemsOf(list));
  EXPECT_EQ(3, list.count());
  list.setItemsFromArray(texts, values);
  EXPECT_EQ((std::vector<Item>{{"p", -1}, {"q", -2}}), itemsOf(list));
  list.setItemsFromArray(nullTexts, nullptr);
  EXPECT_EQ((std::vector<Item>{{"p", 0}}), itemsOf(list));
  list.setItemsFromArray(nullptr, values);
  EXPECT_EQ(0, list.count());
  list.setItemList("LAN", "WAN", "", "UMTS", nullptr);
  EXPECT_EQ((std::vector<Item>{{"LAN", 0}, {"WAN", 1}}), itemsOf(list));
  list.setItemList("A", "B", nullptr, "C");
  EXPECT_EQ(2, list.count());
  list.addItem("C", 9, 77);
  EXPECT_EQ(3, list.count());
  EXPECT_EQ(9, list.item(2)->flags);
  EXPECT_EQ(77, list.item(2)->value);
  EXPECT_EQ(0, list.item(0)->flags);
}

TEST(TextList, EveryFillingResetsTheChoiceWithoutReporting) {
  const int32_t values[] = {1, 2};
  const WICcMultiTxtBase::ValueText table[] = {{1, "x"}, {0, nullptr}};
  const WICcMultiTxtBase::TextValue entries[] = {{"x", 1}, {nullptr, 0}};
  const char* const texts[] = {"x", "y", nullptr};
  GRCtext measurer;
  RecordingAgent agent;
  // Each filling gets a new busy list, so each one has an editing state and a selection to reset.
  // The agent is shared by all eight, and the one check at the end covers them together.
  const auto check = [&](const char* name, int items, auto&& fill) {
    Busy b;
    b.list.agent = &agent;
    fill(b.list);
    b.expectReset(items, name);
    EXPECT_EQ(0, b.parent.changes) << name;
  };
  check("setItems", 2, [&](Probe& l) { l.setItems(":x:y", values); });
  check("setItemsFromTable", 1, [&](Probe& l) { l.setItemsFromTable(table); });
  check("setItemsFromEntries", 1, [&](Probe& l) { l.setItemsFromEntries(entries); });
  check("setItemsFromArray", 2, [&](Probe& l) { l.setItemsFromArray(texts, nullptr); });
  check("setItemList", 1, [&](Probe& l) { l.setItemList({"x"}); });
  check("setWrappedText", 0, [&](Probe& l) { l.setWrappedText("", measurer); });
  check("addItem", 11, [&](Probe& l) { l.addItem("k", 0, 10); });
  check("removeItem", 9, [&](Probe& l) { l.removeItem(0); });
  EXPECT_TRUE(agent.reports.empty());
}

// The parent hears of a changed text and of clearing a list that had items. Removing an item
// resets the choice but is not reported, so the counter goes from 1 to 2 only at clearItems(). An
// index outside the list changes nothing at all.
TEST(TextList, ClearRemoveAndSetText) {
  Busy b;
  b.list.removeItem(10);
  b.list.removeItem(-1);
  EXPECT_EQ(10, b.list.itemCount());
  EXPECT_EQ(3, b.list.selection());  // nothing removed: nothing reset
  EXPECT_EQ(2, b.list.state());
  b.list.setItemText(3, "D");
  EXPECT_EQ("D", std::string(b.list.itemText(3).text()));
  EXPECT_EQ(1, b.parent.changes);
  EXPECT_EQ(3, b.list.selection());
  EXPECT_EQ(10, b.list.count());
  EXPECT_EQ(2, b.list.state());
  b.list.setItemText(10, "Z");
  EXPECT_EQ(1, b.parent.changes);
  b.list.removeItem(1);
  EXPECT_EQ("c", std::string(b.list.itemText(1).text()));
  b.expectReset(9, "removeItem");
  b.list.clearItems();
  b.expectReset(0, "clearItems");
  EXPECT_EQ(2, b.parent.changes);
  b.list.clearItems();
  EXPECT_EQ(2, b.parent.changes);  // already empty: no report
  EXPECT_EQ(nullptr, b.list.item(0));
  EXPECT_EQ(nullptr, b.list.item(-1));
  EXPECT_TRUE(b.list.itemText(0).isEmpty());
}

// A value that no item has leaves the selection alone, answers false and reports nothing.
TEST(TextList, SelectingByValue) {
  ChangeCounter parent;
  Probe list;
  list.parent = &parent;
  const int32_t values[] = {0, 1, 3};
  list.setItems(":a:b:c", values);
  EXPECT_TRUE(list.selectValue(3));
  EXPECT_EQ(2, list.selection());
  EXPECT_EQ(3, list.selectedValue());
  EXPECT_EQ(1, parent.changes);
  EXPECT_FALSE(list.selectValue(4));
  EXPECT_EQ(2, list.selection());
  EXPECT_EQ(1, parent.changes);
  EXPECT_TRUE(list.selectValue(1));
  EXPECT_EQ(1, list.selection());
  // The first item with the value when line v has another one.
  const int32_t shifted[] = {2, 0, 0};
  list.setItems(":a:b:c", shifted);
  EXPECT_TRUE(list.selectValue(0));
  EXPECT_EQ(1, list.selection());
  EXPECT_TRUE(list.selectValue(2));
  EXPECT_EQ(0, list.selection());
}

TEST(TextList, SelectValueLeavesEditingWithoutTellingTheAgent) {
  Busy b;
  RecordingAgent agent;
  b.list.agent = &agent;
  EXPECT_TRUE(b.list.selectValue(7));
  EXPECT_EQ(7, b.list.selection());
  EXPECT_EQ(1, b.list.state());
  EXPECT_TRUE(agent.reports.empty());
}

// Filled and then cleared, to show that the 9 of the former item is not remembered.
TEST(TextList, AnEmptyListsSelectedValueIsZero) {
  Probe list;
  EXPECT_EQ(0, list.selectedValue());
  const int32_t values[] = {9};
  list.setItems(":x", values);
  EXPECT_EQ(9, list.selectedValue());
  list.clearItems();
  EXPECT_EQ(0, list.selectedValue());
}

// A carriage return and a line feed each end a line, so the pair "\r\n" leaves an empty item
// between a and b. A break at the very end adds none. The values number the resulting lines, the
// empty one included.
TEST(TextList, WrappedTextIsSplitAtBreaksAndAtTheWidth) {
  GRCfont font;
  font.setData(kGrcFontTah08p);
  GRCtext measurer;
  measurer.setFont(&font, 0);
  // Measured with the same font that does the wrapping, so the narrow case holds one word and not
  // two without depending on fixed pixel widths.
  const int wordWidth = measurer.textWidth("alpha", true);
  const struct {
    const char* text;
    int width;
    std::vector<Item> items;
  } cases[] = {
      {"alpha beta", 200, {{"alpha beta", 0}}},
      {"a\r\nb", 200, {{"a", 0}, {"", 1}, {"b", 2}}},
      {"a\nb\n", 200, {{"a", 0}, {"b", 1}}},
      {"a\rb", 200, {{"a", 0}, {"b", 1}}},
      {"alpha beta gamma", wordWidth + 2, {{"alpha", 0}, {"beta", 1}, {"gamma", 2}}},
      {"", 200, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Probe list;
    list.setMargins(1, 1);
    // The margins take one pixel on each side, so the width left for the text is exactly the one
    // in the case.
    list.setSize({c.width + 2, 40});
    list.setWrappedText(c.text, measurer);
    EXPECT_EQ(c.items, itemsOf(list));
  }
}

// The inner height is the height less both margins. With lines wanted it is divided by their
// number: (40 - 4) / 3 = 12. With 0 wanted the font decides: 39 - 4 = 35 holds three lines of 10,
// and 35 / 3 gives each 11 pixels, the rest being dropped.
TEST(TextList, TheLayoutDividesTheInnerHeight) {
  const struct {
    int wanted, height, margin, fontHeight;
    int visible, linePixels, count;
  } cases[] = {
      {1, 17, 2, 10, 1, 13, 4},  // a selector
      {3, 40, 2, 10, 3, 12, 4},  // wanted lines, whatever the font
      {0, 39, 2, 10, 3, 11, 4},  // 35 pixels inside, 10-pixel font: 3 lines of 11
      {0, 25, 2, 10, 2, 10, 4},  // exactly two lines
      {0, 12, 2, 10, 0, 0, 4},   // lower than one line: no line at all
      {0, 3, 2, 10, 0, 0, 4},    // the margins take more than the height
      {-2, 39, 2, 0, 7, 0, 0},   // no font: nothing until filled again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wanted) + " lines in " + std::to_string(c.height));
    Probe list;
    list.fontHeight = c.fontHeight;
    list.setMargins(c.margin, c.margin);
    list.setItemList({"a", "b", "c", "d"});
    // Called on the base class, to plant 7 lines and a step of 3 past the text list's own layout.
    // The last case must still show the 7, as a layout without a font leaves it alone; the others
    // must replace it.
    list.WICcMultilineBase::setVisibleLines(7, 3);
    list.setVisibleLines(c.wanted);
    list.setSize({60, c.height});
    EXPECT_EQ(c.visible, list.visibleLines());
    EXPECT_EQ(c.linePixels, list.linePixels());
    EXPECT_EQ(c.count, list.count());
    GRCdisplay display(GRCpoint(60, 40));
    list.draw(display, {0, 0});
    EXPECT_LE(static_cast<int>(list.lines.size()), std::max(c.visible, 0));
  }
}

// Without a font the layout sets the line count to 0 but keeps visible lines and step as they
// were. Once there is a font, a new layout sets the step to 1, but the lines come back only when
// the list is filled again.
TEST(TextList, LayoutKeepsTheStepOnlyWithoutAFont) {
  Probe list;
  list.setItemList({"a", "b", "c", "d", "e", "f"});
  list.WICcMultilineBase::setVisibleLines(4, 3);
  list.fontHeight = 0;
  list.setVisibleLines(0);
  EXPECT_EQ(3, list.scrollStep());
  EXPECT_EQ(4, list.visibleLines());
  list.fontHeight = 10;
  list.setSize({50, 44});
  EXPECT_EQ(0, list.count());  // a later layout does not bring the lines back
  EXPECT_EQ(1, list.scrollStep());
  list.setItemList({"a", "b"});
  EXPECT_EQ(2, list.count());
}

// Margins 3 and 2 leave 54 by 40 pixels of the 60 by 44, so four lines of 10. With the list at (5,
// 6) the first line starts at (5 + 3, 6 + 2) = (8, 8), and each further one 10 lower.
TEST(TextList, PaintsTheLinesShownWithTheirFlags) {
  Probe list;
  list.keyTranslator = &kAllCodes;
  list.setMargins(3, 2);
  list.setVisibleLines(4);
  list.setSize({60, 44});
  list.setItemList({"a", "b", "c", "d", "e", "f"});
  list.setFocus(true);
  list.setSelection(1);
  press(list, {kKnobPress, kKnobForward});
  GRCdisplay display(GRCpoint(80, 60));
  list.draw(display, {5, 6});
  EXPECT_EQ(1, list.frames);
  ASSERT_EQ(4u, list.lines.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GRCpoint(8, 8 + 10 * i), list.lines[i].position);
    EXPECT_EQ(GRCpoint(54, 10), list.lines[i].size);
  }
  EXPECT_EQ("a", list.lines[0].text);
  EXPECT_EQ(0, list.lines[0].flags);
  EXPECT_EQ(WICcMultiTxtBase::kSavedLine, list.lines[1].flags);
  EXPECT_EQ(WICcMultiTxtBase::kSelectedLine, list.lines[2].flags);
  // Committed: the saved line is no longer marked.
  press(list, {kKnobPress});
  list.lines.clear();
  list.draw(display, {5, 6});
  EXPECT_EQ(0, list.lines[1].flags);
  EXPECT_EQ(WICcMultiTxtBase::kSelectedLine, list.lines[2].flags);
  // An empty list paints its frame only; no page paints nothing.
  list.clearItems();
  list.lines.clear();
  list.draw(display, {0, 0});
  EXPECT_EQ(3, list.frames);
  EXPECT_TRUE(list.lines.empty());
  list.setVisibleLines(0);
  // The margins leave one pixel of the height, too little for a line, so not even the frame is
  // painted and the count stays at 3.
  list.setSize({60, 5});
  list.draw(display, {0, 0});
  EXPECT_EQ(3, list.frames);
}

// Compares the text only. Items with the same text are equal whatever their values, which is what
// the test of equal keys needs.
struct ByText : QNTcompare2<WICcMultiTxtBase::Rec> {
  bool less(const WICcMultiTxtBase::Rec& a, const WICcMultiTxtBase::Rec& b) const override {
    return a.text.compare(b.text) < 0;
  }
};

TEST(TextList, SortingKeepsTheChoiceAndEqualKeysComeOutTheSameWay) {
  const auto sortedValues = [] {
    ChangeCounter parent;
    Probe list;
    list.parent = &parent;
    const int32_t values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    list.setItems(":m:b:m:a:m:z:b:m", values);
    list.setSelection(5);
    parent.changes = 0;
    list.sort(ByText());
    EXPECT_EQ(5, list.selection());
    EXPECT_EQ(0, parent.changes);
    std::vector<Item> items = itemsOf(list);
    std::string order;
    for (const Item& i : items) order += i.text;
    EXPECT_EQ("abbmmmmz", order);
    return items;
  };
  EXPECT_EQ(sortedValues(), sortedValues());
  Probe one;
  one.setItemList({"x"});
  one.sort(ByText());
  EXPECT_EQ(1, one.count());
}

// An alphabetical list of names, editing, with the jump agent and the keypad's letters.
struct Names {
  // The list has to be in alphabetical order, as a jump goes to the first name from the letter on.
  // Reports and changes are cleared last, so that filling the list and starting the edit do not
  // count.
  explicit Names(bool exact) : jumper(exact) {
    list.parent = &parent;
    list.keyTranslator = &WICxltListJump;
    list.setJumpAgent(&jumper);
    list.agent = &agent;
    list.setVisibleLines(3);
    list.setItemList({"Anna", "Bert", "Jane", "jim", "Mike", "Paul", "Zoe"});
    list.setFocus(true);
    press(list, {kKnobPress});
    agent.reports.clear();
    parent.changes = 0;
  }
  ChangeCounter parent;
  RecordingAgent agent;
  // Declared before the list, so it is destroyed after it and the pointer given to setJumpAgent()
  // stays valid for the list's whole life.
  WICcMultiTxtBase::SkipAgentASCII jumper;
  Probe list;
};

// A letter without a name of its own leads to the next name: D gives Jane, T gives Zoe. The jump
// moves only the selection; editing goes on, the saved line stays 0 and the agent hears nothing
// until the press commits.
TEST(TextList, JumpingByTheKeypadLetters) {
  const struct {
    int key;
    bool exact;
    int line;
  } cases[] = {
      {2, false, 0},  // the blank: the top
      {3, false, 2},  // "D": the first from D on is Jane
      {5, false, 2},  // "J"
      {6, false, 4},  // "M"
      {7, false, 5},  // "P"
      {8, false, 6},  // "T": Zoe
      {9, false, 6},  // "W": none before the last, so the last
      {5, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    Names n(c.exact);
    EXPECT_EQ("H", press(n.list, {c.key}));
    EXPECT_EQ(c.line, n.list.selection());
    EXPECT_EQ(2, n.list.state());
    EXPECT_EQ(0, n.list.savedSelection());
    EXPECT_TRUE(n.agent.reports.empty());
    EXPECT_EQ(2, n.parent.changes);
    // The next press commits the jump.
    press(n.list, {kKnobPress});
    EXPECT_EQ((std::vector<Report>{{0, c.line, 1}}), n.agent.reports);
  }
}

TEST(TextList, TheJumpFoldsToUpperCaseUnlessExact) {
  // A translator that gives the letters themselves.
  static const WICkeyxlt2::Pair letters[] = {{14, 0}, {15, 2}, {40, 'j'}, {41, 'J'}, {-1, -1}};
  static const WICkeyxlt2 letterKeys(letters, 0);
  const struct {
    int key;
    bool exact;
    int line;
  } cases[] = {
      {40, false, 2},  // j folds to J: Jane
      {40, true, 3},   // exact: after every capital, jim
      {41, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.exact ? " exact" : " folded"));
    Names n(c.exact);
    // Exchanged only now, as Names has already used its own translator for the press that starts
    // the editing.
    n.list.keyTranslator = &letterKeys;
    EXPECT_EQ("H", press(n.list, {c.key}));
    EXPECT_EQ(c.line, n.list.selection());
  }
}

TEST(TextList, NoJumpOutsideEditingOrWithoutAgentOrOneLine) {
  Names focused(false);
  press(focused.list, {kEscape});
  EXPECT_EQ("U", press(focused.list, {5}));
  EXPECT_EQ(0, focused.list.selection());
  Names bare(false);
  bare.list.setJumpAgent(nullptr);
  EXPECT_EQ("U", press(bare.list, {5}));
  Names single(false);
  // Refilling ended the editing, so another press is needed; otherwise the key would be refused
  // for the wrong reason and not because there is just one line.
  single.list.setItemList({"Jane"});
  press(single.list, {kKnobPress});
  EXPECT_EQ("U", press(single.list, {5}));
  WICcMultiTxtBase::SkipAgentASCII jumper;
  // Asks the agent directly, in steps: first without a translator, then with a key that has no
  // letter, then with a good key but an empty list. Each gives -1, for no line found.
  Probe lone;
  EXPECT_EQ(-1, jumper.find(WICkeyMsg(5), lone));  // no translator
  lone.keyTranslator = &WICxltListJump;
  EXPECT_EQ(-1, jumper.find(WICkeyMsg(1), lone));  // key 1 has no letter
  EXPECT_EQ(-1, jumper.find(WICkeyMsg(5), lone));  // no items
}

}  // namespace
