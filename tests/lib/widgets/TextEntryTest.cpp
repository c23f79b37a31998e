// Text entry: the multi-tap engine and its tables, the editing keys on a clock moved by
// hand, the editing window and the masked, hinted and framed looks.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "lib/widgets/Gallery.h"
#include "support/HandTicks.h"
#include "widgets/WICcTextbox.h"
#include "widgets/WICkeyxlt.h"
#include "widgets/WICtapTable.h"
#include "widgets/WICtimer.h"

namespace {

using wictest::kCodes;
using wictest::key;

// Reads the time in milliseconds from the tick clock that the test moves, and ignores the request
// to arm a deadline. Time-outs therefore run only when a test calls fire() itself, which advance()
// does.
class HandHost : public WICtimerHostBase {
 public:
  uint64_t now() override { return static_cast<uint64_t>(QNFtickUs() / 1000); }
  void armAt(uint64_t /*deadline*/) override {}
};

// Keeps each report as "text/flag", where 1 marks a value set by the program and 0 one entered
// with the keys. Comparing the whole vector also shows that no further report came in between.
class Reports : public WICvalueAgent<QNTastrc> {
 public:
  void valueChanged(WICctrlBase* /*control*/, const QNTastrc& value, int setByProgram) override {
    seen.push_back(std::string(value.text()) + "/" + std::to_string(setByProgram));
  }
  std::vector<std::string> seen;
};

// A text box on a hand-moved timer host, editing with the built-in table and 1000 ms.
class Entry : public ::testing::Test {
 protected:
  // The process host is cleared before the hand-moved one is made and again after it is destroyed,
  // so no test passes its host on to the next. Focus comes last, once translator, table and
  // time-out are set; without focus the box acts on no key and edit() would fail.
  void SetUp() override {
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
    host = std::make_unique<HandHost>();
    box.keyTranslator = &WICxltTextEntry;
    ASSERT_TRUE(box.tapTable().load(WICtapTable::defaultTable()));
    box.setTapTimeout(1000);
    box.setAgent(&reports);
    box.setFocus(true);
  }
  // The host goes here, while the box lives until the fixture itself is destroyed, so the box must
  // stand being destroyed without a host.
  void TearDown() override {
    host.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }
  void edit() { ASSERT_TRUE(key(box, 14)); }
  // The hand clock counts steps of 10 ms and the division drops the rest: advance(990) moves 99
  // steps, advance(5) would move none. The clock has to move before fire(), which is given the new
  // time.
  void advance(int ms) {
    clock.now += ms / 10;
    host->fire(host->now());
  }
  std::string text() const { return box.text().text(); }

  qntest::HandTicks clock;
  std::unique_ptr<HandHost> host;
  Reports reports;
  WICcTextbox2 box;
};

// A panel key, or a pause of the time-out's length.
constexpr int kPause = -1;

// While a character is pending the cursor stands on it, not behind it; accepting it moves the
// cursor on. So "2 2 2" shows B with the cursor at 0, and the same keys followed by the time-out
// leave it at 1.
struct TapCase {
  const char* name;
  std::vector<int> keys;
  const char* text;
  int32_t cursor;
  char pending;  // 0: nothing pending
};

// Traced for 2 2 3: the first 2 inserts '2', the second replaces it by 'A', and the 3 accepts the
// A and inserts '3' as the new pending character, with the cursor at 1. Key 7 has nine characters,
// so its tenth press shows 7 again.
TEST_F(Entry, MultiTapSequences) {
  const TapCase cases[] = {
      {"2 2 2", {2, 2, 2}, "B", 0, 'B'},
      {"2 2 2, time-out", {2, 2, 2, kPause}, "B", 1, 0},
      {"2 2 3", {2, 2, 3}, "A3", 1, '3'},
      {"2 2 3, time-out", {2, 2, 3, kPause}, "A3", 2, 0},
      {"2, time-out, 2", {2, kPause, 2}, "22", 1, '2'},
      {"2 then the knob right", {2, 2, 13}, "A", 1, 0},
      {"7 ten times", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, "7", 0, '7'},
      {"0 seven times", {0, 0, 0, 0, 0, 0, 0}, "~", 0, '~'},
      {"0 eight times", {0, 0, 0, 0, 0, 0, 0, 0}, "0", 0, '0'},
      {"11 twice", {11, 11}, "#", 0, '#'},
      {"1 nine times", {1, 1, 1, 1, 1, 1, 1, 1, 1}, "\\", 0, '\\'},
      {"1 ten times", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "1", 0, '1'},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    box.setText("");
    edit();
    for (const int k : c.keys) {
      if (k == kPause) {
        advance(1000);
      } else {
        EXPECT_TRUE(key(box, k));
      }
    }
    EXPECT_EQ(c.text, text());
    EXPECT_EQ(c.cursor, box.cursor());
    EXPECT_EQ(c.pending, box.tapTable().pendingChar());
    // The timer runs exactly as long as a character is pending. One left running would later
    // accept a character that is no longer pending.
    EXPECT_EQ(c.pending != 0, box.isScheduled());
    // Ends the editing. Without it the press in the next case's edit() would commit instead of
    // starting a new edit.
    key(box, 14);
  }
}

// Each cycle string repeats its first character at the end, so the last press proves the wrap. The
// length stays 1 throughout because a further press of the same key replaces the pending character
// and does not add one.
TEST_F(Entry, KeysCycleThroughTheirGroups) {
  const struct {
    int key;
    const char* cycle;
  } groups[] = {
      {7, "7PQRSpqrs7P"}, {0, "0 +$&\"~0"},   {2, "2ABCabc2"},    {9, "9WXYZwxyz9"},
      {10, "*()<>[]{}*"}, {11, ".#,-_%?;'."}, {1, "1:/@!=|^\\1"},
  };
  for (const auto& g : groups) {
    SCOPED_TRACE(g.key);
    box.setText("");
    edit();
    std::string shown;
    for (size_t i = 0; g.cycle[i] != '\0'; ++i) {
      key(box, g.key);
      shown += box.tapTable().pendingChar();
      EXPECT_EQ(1, box.text().length());
    }
    EXPECT_EQ(g.cycle, shown);
    key(box, 14);
  }
}

// Two steps of 990 and 10 ms place the end at exactly 1000 ms after the key: nothing is accepted
// one clock step earlier.
TEST_F(Entry, TheTimeOutWaitsForItsTime) {
  edit();
  key(box, 5);
  advance(990);
  EXPECT_EQ(0, box.cursor());
  EXPECT_EQ('5', box.tapTable().pendingChar());
  advance(10);
  EXPECT_EQ(1, box.cursor());
  EXPECT_FALSE(box.tapTable().isPending());
  // Without a time-out the character waits for the next key.
  box.setTapTimeout(0);
  // The 5 is accepted already, so the 6 goes in at 1 and the cursor stays there, however much time
  // passes. Only the 4 accepts it and moves the cursor to 2, where the 4 itself is now pending.
  key(box, 6);
  EXPECT_FALSE(box.isScheduled());
  advance(5000);
  EXPECT_EQ(1, box.cursor());
  key(box, 4);
  EXPECT_EQ("564", text());
  EXPECT_EQ(2, box.cursor());
}

// Escape brings back the text the edit began with and reports nothing; the press keeps the new
// text and reports it once. The two entries at the end are thus the setText call and the second
// edit, with no trace of the cancelled one.
TEST_F(Entry, PressCommitsAndCancelRestores) {
  box.setText("abc");
  ASSERT_EQ(std::vector<std::string>{"abc/1"}, reports.seen);
  EXPECT_FALSE(key(box, 15));  // escape outside editing reaches the window
  edit();
  EXPECT_EQ(WICcTextboxBase::kEditing, box.state());
  EXPECT_EQ(3, box.cursor());
  key(box, 2);
  key(box, 3);
  EXPECT_EQ("abc23", text());
  EXPECT_TRUE(key(box, 15));
  EXPECT_EQ("abc", text());
  EXPECT_EQ(WICcTextboxBase::kFocused, box.state());
  EXPECT_FALSE(box.isScheduled());
  edit();
  key(box, 8);
  key(box, 14);
  EXPECT_EQ("abc8", text());
  EXPECT_EQ((std::vector<std::string>{"abc/1", "abc8/0"}), reports.seen);
  // Knob and delete keys outside editing are the window's.
  EXPECT_FALSE(key(box, 13));
  EXPECT_FALSE(key(box, 12));
  EXPECT_FALSE(key(box, 5));
}

// Losing the focus acts like escape: the old text returns, the pending character and its timer go,
// and the agent hears nothing beyond the first setText.
TEST_F(Entry, FocusLeavingDiscardsTheEdit) {
  box.setText("name");
  edit();
  key(box, 2);
  ASSERT_EQ("name2", text());
  EXPECT_TRUE(box.setFocus(false));
  EXPECT_EQ("name", text());
  EXPECT_EQ(WICcTextboxBase::kIdle, box.state());
  EXPECT_FALSE(box.isScheduled());
  EXPECT_EQ(std::vector<std::string>{"name/1"}, reports.seen);
  // Idle: nothing is acted on.
  EXPECT_FALSE(key(box, 14));
}

// The press is still taken when the box is not editable, so it does not reach the window, but the
// state stays focused. startEditing() obeys the same switch.
TEST_F(Entry, NotEditableKeepsThePressFromEditing) {
  box.setEditable(false);
  box.setText("x");
  EXPECT_TRUE(key(box, 14));
  EXPECT_EQ(WICcTextboxBase::kFocused, box.state());
  box.startEditing();
  EXPECT_EQ(WICcTextboxBase::kFocused, box.state());
  box.setEditable(true);
  box.startEditing();
  EXPECT_EQ(WICcTextboxBase::kEditing, box.state());
  EXPECT_EQ(1, box.cursor());
}

// As used through kCodes here, key 0 is the press, 3 and 4 move left and right, 5 and 6 go to the
// start and the end, 7 deletes at the cursor, 8 before it, and 9 + k is tap key k. A delete or
// move with nothing to act on leaves text and cursor alone, and the deletes are still taken.
TEST_F(Entry, DeletesAtAndBeforeTheCursor) {
  box.keyTranslator = &kCodes;
  box.setText("abcd");
  key(box, 0);
  key(box, 5);               // start
  EXPECT_TRUE(key(box, 8));  // nothing before the cursor
  EXPECT_EQ("abcd", text());
  key(box, 7);  // at the cursor
  EXPECT_EQ("bcd", text());
  EXPECT_EQ(0, box.cursor());
  key(box, 6);               // end
  EXPECT_TRUE(key(box, 7));  // nothing at the end
  EXPECT_EQ("bcd", text());
  key(box, 8);
  EXPECT_EQ("bc", text());
  EXPECT_EQ(2, box.cursor());
  key(box, 3);
  key(box, 3);
  EXPECT_EQ(0, box.cursor());
  key(box, 3);
  EXPECT_EQ(0, box.cursor());
  key(box, 4);
  key(box, 4);
  key(box, 4);
  EXPECT_EQ(2, box.cursor());
  // A pending character stays where it is when a delete ends it.
  key(box, 9 + 2);
  key(box, 9 + 2);
  ASSERT_EQ("bcA", text());
  // The A is pending at index 2 and the cursor stands on it, so the character before the cursor is
  // the c. Were the cursor moved behind the A first, the delete would take the A and leave "bc".
  key(box, 8);
  EXPECT_EQ("bA", text());
  EXPECT_FALSE(box.tapTable().isPending());
}

// These boxes load no tap table, so each character goes in at once: the cursor is at the end after
// every case and no timer is needed. With the number translator keys 10 and 11 type nothing; with
// the digit translator they type '/' and '.'.
TEST_F(Entry, DirectCharactersWithoutATable) {
  const struct {
    const WICkeyxltBase* xlt;
    std::vector<int> keys;
    const char* text;
  } cases[] = {
      {&WICxltNumberEntry, {5, 0, 9}, "509"},
      {&WICxltNumberEntry, {10, 11, 1}, "1"},
      {&WICxltDigitEntry, {1, 10, 2, 11, 3}, "1/2.3"},
  };
  for (const auto& c : cases) {
    WICcTextbox2 digits;
    digits.keyTranslator = c.xlt;
    digits.setFocus(true);
    key(digits, 14);
    for (const int k : c.keys) key(digits, k);
    EXPECT_EQ(c.text, std::string(digits.text().text()));
    EXPECT_EQ(digits.text().length(), digits.cursor());
    EXPECT_FALSE(digits.isScheduled());
  }
  // Codes above 103 type nothing; the maximum holds.
  WICcTextbox2 codes;
  codes.keyTranslator = &kCodes;
  codes.setFocus(true);
  // A maximum of 2 is raised to 4. Six characters are then typed, and the last two are refused.
  codes.setMaxLength(2);
  EXPECT_EQ(4, codes.maxLength());
  key(codes, 0);
  EXPECT_TRUE(key(codes, 104));
  for (int c = 42; c < 48; ++c) key(codes, c);  // "ABCDEF"
  EXPECT_EQ("ABCD", std::string(codes.text().text()));
}

// At the maximum no key changes a character that is there, wherever the cursor is.
TEST_F(Entry, KeysAtTheMaximumNeverChangeTheText) {
  box.keyTranslator = &kCodes;
  box.setMaxLength(4);
  for (const int32_t lefts : {0, 2, 4}) {
    for (int k = 0; k < 12; ++k) {
      // The middle press is left out (-1), repeats the same key, or is the next key, with 11
      // wrapping to 0. Together with three cursor positions and twelve keys this covers inserting,
      // cycling and changing keys on a full text.
      for (const int second : {-1, k, (k + 1) % 12}) {
        SCOPED_TRACE(std::to_string(lefts) + " " + std::to_string(k) + " " +
                     std::to_string(second));
        box.setText("wxyz");
        key(box, 0);
        for (int i = 0; i < lefts; ++i) key(box, 3);
        EXPECT_TRUE(key(box, 9 + k));
        if (second >= 0) key(box, 9 + second);
        key(box, 9 + k);
        EXPECT_EQ("wxyz", text());
        EXPECT_LE(box.cursor(), 4);
        // Leaves the editing so that the next round's setText and press start from the focused
        // state.
        key(box, 2);
      }
    }
  }
}

// Replacing the pending character does not lengthen the text, so cycling has to go on at the
// maximum: "abc" plus '2', 'A', 'B' stays at four characters. Only a key that would need a fifth
// is refused.
TEST_F(Entry, TheMaximumStillCyclesThePendingKey) {
  box.setMaxLength(4);
  box.setText("abc");
  edit();
  key(box, 2);
  key(box, 2);
  key(box, 2);
  EXPECT_EQ("abcB", text());
  EXPECT_EQ(3, box.cursor());
  // Another key is refused: the B is accepted, nothing is pending any more.
  EXPECT_TRUE(key(box, 3));
  EXPECT_EQ("abcB", text());
  EXPECT_EQ(4, box.cursor());
  EXPECT_FALSE(box.tapTable().isPending());
  EXPECT_FALSE(box.isScheduled());
  key(box, 3);
  key(box, 3);
  EXPECT_EQ("abcB", text());
  EXPECT_EQ(4, box.cursor());
}

// The first two characters give the number of keys, and the rest must divide evenly among them:
// "03abcdef" is 6 / 3 = 2 characters a key, while "03abcdefg" leaves one over. A count of zero is
// refused, as is a count with no characters behind it.
TEST(TapTable, LoadsOnlyTablesThatSplitIntoGroups) {
  const struct {
    const char* text;
    bool loads;
    int32_t keys;
    int32_t group;
  } cases[] = {
      {WICtapTable::defaultTable(), true, 12, 10},
      {WICtapTable::lettersFirstTable(), true, 12, 10},
      {"03ab", false, 0, 0},  // two characters do not make three groups
      {"03abcdefg", false, 0, 0},
      {"03abcdef", true, 3, 2},
      {"12", false, 0, 0},
      {"1", false, 0, 0},
      {"", false, 0, 0},
      {"00abc", false, 0, 0},
      {"01x", true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WICtapTable table;
    // A good table is loaded first, to show that a refused load empties the table and does not
    // keep the former one.
    table.load(WICtapTable::defaultTable());
    EXPECT_EQ(c.loads, table.load(c.text));
    EXPECT_EQ(c.keys, table.keyCount());
    EXPECT_EQ(c.group, table.groupLength());
    EXPECT_EQ(!c.loads, table.isEmpty());
    EXPECT_EQ(-1, table.currentKey());
  }
}

// The answer tells the box what to do with the character: insert it, replace the pending one, or
// accept the pending one and insert the new one. Which it is depends on whether a key is pending
// and whether the same key is pressed again.
TEST(TapTable, PressAnswers) {
  WICtapTable table;
  char c = '?';
  EXPECT_EQ(WICtapTable::kNoKey, table.press(0, c));
  ASSERT_TRUE(table.load("03abcdef"));
  EXPECT_EQ(WICtapTable::kNoKey, table.press(3, c));
  EXPECT_EQ(WICtapTable::kNoKey, table.press(-1, c));
  EXPECT_EQ(0, table.keyChar());
  EXPECT_EQ(WICtapTable::kInsert, table.press(1, c));
  EXPECT_EQ('c', c);
  EXPECT_EQ(WICtapTable::kReplace, table.press(1, c));
  EXPECT_EQ('d', c);
  EXPECT_EQ(WICtapTable::kReplace, table.press(1, c));  // past the group: its first again
  EXPECT_EQ('c', c);
  EXPECT_EQ(WICtapTable::kAcceptInsert, table.press(2, c));
  EXPECT_EQ('e', c);
  EXPECT_EQ('e', table.pendingChar());
  EXPECT_EQ('e', table.keyChar());
  table.endPending();
  EXPECT_EQ(0, table.pendingChar());
  // Key 2 was also the last key pressed, but endPending() has closed its cycle, so it inserts anew
  // and does not replace.
  EXPECT_EQ(WICtapTable::kInsert, table.press(2, c));
  // The letters-first table: 2 comes after the letters, then A again.
  ASSERT_TRUE(table.load(WICtapTable::lettersFirstTable()));
  std::string cycle;
  // The group holds seven characters, so the eighth press is the first that shows the wrap. The
  // new load also dropped the pending key 2, so the first press gives A.
  for (int i = 0; i < 8; ++i) {
    table.press(2, c);
    cycle += c;
  }
  EXPECT_EQ("ABCabc2A", cycle);
}

// One cell stays free of text for the cursor behind the last character or for the right mark, and
// a left mark takes another, hence 9 or 8 characters. For cursor 15 of 30 the window starts at 11
// and the column is 1 + (15 - 11) = 5, the 1 being the left mark.
TEST(TextboxWindow, ShowsTheCursorsSurroundings) {
  const struct {
    int32_t cells, length, cursor;
    int32_t start, count;
    bool left, right;
    int32_t column;
  } cases[] = {
      {10, 30, 2, 0, 9, false, true, 2},  {10, 30, 28, 22, 8, true, false, 7},
      {10, 30, 15, 11, 8, true, true, 5}, {10, 30, 30, 22, 8, true, false, 9},
      {10, 30, 5, 0, 9, false, true, 5},  {10, 30, 6, 2, 8, true, true, 5},
      {10, 9, 9, 0, 9, false, false, 9},  {10, 10, 5, 0, 9, false, true, 5},
      {10, 10, 6, 2, 8, true, false, 5},  {10, 0, 0, 0, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.cursor));
    const WICcTextbox2::Window w = WICcTextbox2::editWindow(c.cells, c.length, c.cursor);
    EXPECT_EQ(c.start, w.start);
    EXPECT_EQ(c.count, w.count);
    EXPECT_EQ(c.left, w.leftMark);
    EXPECT_EQ(c.right, w.rightMark);
    EXPECT_EQ(c.column, w.column);
    EXPECT_LE((w.leftMark ? 1 : 0) + w.count + (w.rightMark ? 1 : 0), c.cells);
  }
}

// A box of ten 6-pixel cells in the fixed 9-row font.
class Drawn : public Entry {
 protected:
  // The base set-up has to run first, as it makes the host and the focus. The width of 68 leaves 4
  // pixels on each side of the ten cells, 68 - 2 * 4 = 60, and the drawing checks count from that
  // edge.
  void SetUp() override {
    Entry::SetUp();
    font = wictest::libraryFont("F9x5m");
    ASSERT_TRUE(font.isValid());
    box.setFont(font);
    box.setSize({68, 13});
    box.setTextColors(15, 15, 15);
    box.setFrameShades(2, 6, 3);
  }
  // The box drawn at (2, 1) on a cleared display.
  GRCdisplay& paint() {
    display.clear(0);
    box.draw(display, {2, 1});
    return display;
  }
  // Joins text and cursor column into one string, such as "ABCDEFGHI>@2". The column starts at -1,
  // so one that was not filled in would show as "@-1".
  std::string shown() {
    int32_t column = -1;
    const QNTastr s = box.shownText(&column);
    return std::string(s.text()) + "@" + std::to_string(column);
  }

  GRCfont font;
  GRCdisplay display{GRCpoint(72, 15)};
};

TEST_F(Drawn, EditingWindowAndMarks) {
  const char* kText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  box.keyTranslator = &kCodes;
  box.setText(kText);
  key(box, 0);
  const struct {
    int32_t cursor;
    const char* shown;
    const char* state;
  } cases[] = {{2, "ABCDEFGHI>@2", "editing-start"},
               {28, "<WXYZ0123@7", "editing-end"},
               {15, "<LMNOPQRS>@5", "editing-middle"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    // Back to the start first, so that the moves to the right count from 0 and not from the
    // previous case's cursor.
    key(box, 5);
    for (int i = 0; i < c.cursor; ++i) key(box, 4);
    ASSERT_EQ(c.cursor, box.cursor());
    EXPECT_EQ(c.shown, shown());
    paint();
    // The cursor: two rows of one cell under the text, in the text colour.
    const int32_t column = std::string(c.shown).back() - '0';
    // Box at 2, margin 4, then 6 pixels a cell: column 2 begins at 18. The loop also looks one
    // pixel to each side, so a cursor that is too wide or shifted fails. The column is the
    // expected string's last digit, so the cases need columns below 10.
    const int cellX = 2 + 4 + 6 * column;
    for (const int row : {1 + 11, 1 + 12}) {
      for (int x = cellX - 1; x <= cellX + 6; ++x) {
        const bool inCell = x >= cellX && x < cellX + 6;
        EXPECT_EQ(inCell, display.getPixel({x, row}) == 15u) << x << "," << row;
      }
    }
    EXPECT_TRUE(widgettest::saveGallery(display, std::string("textbox-") + c.state));
  }
}

// Outside editing the column is 0 and the text is cut to the cells: of sixteen letters seven
// remain, and with the three dots they fill the ten cells. Prefix and suffix are part of the shown
// text.
TEST_F(Drawn, IdleTextIsCentredAndFitted) {
  box.setText("ABC");
  box.setFocus(false);
  EXPECT_EQ("ABC@0", shown());
  paint();
  // Three 6-pixel cells (the last spacing blank) centred in the 60-pixel area.
  const auto span = wictest::inkSpan(display, GRCrect(6, 2, 60, 11), 0);
  EXPECT_NEAR(6 + 30, (span.first + span.second + 1) / 2, 3);
  EXPECT_TRUE(widgettest::saveGallery(display, "textbox-idle"));
  box.setFocus(true);
  EXPECT_TRUE(widgettest::saveGallery(paint(), "textbox-focused"));
  box.setText("ABCDEFGHIJKLMNOP");
  EXPECT_EQ("ABCDEFG...@0", shown());
  box.setPrefix("[");
  box.setSuffix("]");
  box.setText("A");
  EXPECT_EQ("[A]@0", shown());
}

// The hint goes as soon as editing starts, even though nothing has been typed yet, so the cursor
// stands in an empty line.
TEST_F(Drawn, HintWhileEmpty) {
  box.setHint("name");
  EXPECT_EQ("name@0", shown());
  EXPECT_TRUE(widgettest::saveGallery(paint(), "textbox-hint"));
  edit();
  EXPECT_EQ("@0", shown());
  key(box, 14);
  box.setText("x");
  EXPECT_EQ("x@0", shown());
}

// Only the pending character is readable, because the user must see which letter the taps have
// reached. Once the time-out accepts it, it becomes a star too. The mask touches only what is
// shown: text() still gives "pinA", and the prefix stays readable.
TEST_F(Drawn, MaskedShowsStarsButThePendingCharacter) {
  box.setMasked(true);
  box.setText("pin");
  EXPECT_EQ("***@0", shown());
  edit();
  EXPECT_EQ("***@3", shown());
  key(box, 2);
  key(box, 2);
  EXPECT_EQ("***A@3", shown());
  EXPECT_TRUE(widgettest::saveGallery(paint(), "textbox-masked-pending"));
  advance(1000);
  EXPECT_EQ("****@4", shown());
  key(box, 14);
  EXPECT_EQ("pinA", text());
  EXPECT_EQ("****@0", shown());
  box.setPrefix("PIN ");
  EXPECT_EQ("PIN ****@0", shown());
  EXPECT_TRUE(widgettest::saveGallery(paint(), "textbox-masked"));
}

}  // namespace
