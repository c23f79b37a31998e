// The line editor fed byte by byte: what each key does to the line, the cursor and the
// terminal output, and when a line runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/command/QNTcmd.h"
#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTlinuxCommand.h"
#include "QNFTlib/print/QNToutStreamMem.h"

namespace {
// Shared by all tests of the file and outlives each fixture object, so SetUp has to empty it or a
// test would see the lines of the one before.
std::vector<std::string> ran;

// Joins from argument 0, which is the command word itself: running "ps" records "ps", not an empty
// text.
int record(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  ran.push_back(args.joinFrom(0).cstr());
  return 0;
}
// The -1 travels back through handleKey to the caller; that is how the history test sees that
// "exit" ended the console.
int quit(QNTcommand& /*shell*/, QNTcmdArgs& /*args*/) { return -1; }

const char* const kResults[] = {"", "OK", nullptr};

// A console with four commands that writes into memory instead of a terminal. Three of the
// commands only record their line, so a test can compare the edit line, the output taken so far
// and the lines that ran.
class LineEditor : public ::testing::Test {
 protected:
  // Runs before each test, and KeysEditTheLine calls it again for each row, so it must stay
  // repeatable on a console that is already initialised.
  void SetUp() override {
    ran.clear();
    console.init(&list, ">>", true, kResults, 0xFFFFFFFF, 16, "console", true, nullptr);
    console.setEditOptions(QNTcommand::kEscapes | QNTcommand::kDelBackspace);
  }
  // Feeds the bytes; the last result.
  int feed(const std::string& keys) {
    int result = 0;
    // Only the result of the last byte survives, so a -1 from the middle of the keys would be
    // lost; put the key of interest last. The unsigned type keeps bytes from 0x80 up from turning
    // into negative key codes.
    for (unsigned char c : keys) result = console.handleKey(c);
    return result;
  }
  std::string take() {
    // Copied before the reset, so that each call returns just what was written since the previous
    // one.
    std::string text = out.c_str();
    out.reset(false);
    return text;
  }

  // The commands take this list in their constructors and the console takes the address of out, so
  // both must be declared before their users.
  QNTlist2<QNTcmd*> list;
  QNTcmd ps{list, record, 0xFFFFFFFF, 0, "ps", nullptr, nullptr, nullptr};
  QNTcmd pa{list, record, 0xFFFFFFFF, 0, "pa", nullptr, nullptr, nullptr};
  QNTcmd ver{list, record, 0xFFFFFFFF, 0, "ver", nullptr, nullptr, nullptr};
  QNTcmd exit{list, quit, 0xFFFFFFFF, 0, "exit", nullptr, nullptr, nullptr};
  QNToutStreamMem out;
  QNTlinuxCommand console{&out};
};
}  // namespace

TEST_F(LineEditor, KeysEditTheLine) {
  struct Case {
    const char* name;
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x13b"
    // would be one character, not the key 0x13 and then a b.
    std::string keys;
    const char* line;
    int cursor;
  } cases[] = {
      {"typing", "abc", "abc", 3},
      {"left", "abc\x13", "abc", 2},
      {"left at 0", "\x13", "", 0},
      {"right", "abc\x02\x04", "abc", 1},
      {"home and end", "abc\x02", "abc", 0},
      {"end", "abc\x02\x05", "abc", 3},
      {"insert",
       "ac\x13"
       "b",
       "abc", 2},
      {"backspace", "abc\x08", "ab", 2},
      {"DEL is backspace", "abc\x7f", "ab", 2},
      {"backspace inside", "abc\x13\x08", "ac", 1},
      {"delete", "abc\x02\x18", "bc", 0},
      {"ESC [ 3 ~ deletes", "abc\x02\x1b[3~", "bc", 0},
      {"ESC [ D is left", "abc\x1b[D", "abc", 2},
      {"ESC [ A with no history", "abc\x1b[A", "abc", 3},
      {"ESC [ H and F", "abc\x1b[H", "abc", 0},
      {"ESC [ Z inserts Z", "ab\x1b[Z", "abZ", 3},
      {"ESC ESC clears", "abc\x1b\x1b", "", 0},
      {"ESC x does nothing", "abc\x1bx", "abc", 3},
      {"word left to 0", "a bc\x13\x13\x01", "a bc", 0},
      {"word left from the end", "ab cd\x01", "ab cd", 3},
      {"word left over blanks only", "  \x01", "  ", 2},
      {"word right", "ab cd ef\x02\x06", "ab cd ef", 3},
      {"delete word", "ab cd ef\x02\x14", " cd ef", 0},
      {"delete word after a blank", "ab cd ef\x02\x06\x14", "ab ef", 3},
      {"delete the blanks", "ab   cd\x02\x06\x13\x13\x13\x14", "abcd", 2},
      {"Ctrl-C means nothing", "ab\x03", "ab", 2},
      {"Ctrl-Z means nothing", "ab\x1a", "ab", 2},
  };
  for (const Case& k : cases) {
    // The rows share one console, so the line and cursor left by the previous row must go first.
    // No row sends a line end, which keeps the history empty for the ESC [ A row.
    SetUp();
    console.resetEditor();
    console.setEditOptions(QNTcommand::kEscapes | QNTcommand::kDelBackspace);
    feed(k.keys);
    EXPECT_STREQ(console.editLine().cstr(), k.line) << k.name;
    EXPECT_EQ(console.cursorPos(), k.cursor) << k.name;
  }
}

TEST_F(LineEditor, TheLineIsLimitedTo200Characters) {
  feed(std::string(201, 'x'));
  EXPECT_EQ(console.editLine().length(), 200);
}

// Traces the echo. At the end of the line a backspace steps back, overwrites with a blank and
// steps back again; inside the line the text is redrawn.
TEST_F(LineEditor, WhatTheTerminalShows) {
  feed("abc");
  EXPECT_EQ(take(), "abc");
  feed("\x08");
  EXPECT_EQ(take(), "\b \b");
  feed("\x13\x08");  // inside the line: the whole line again
  // The line is "ab" here. Left prints the prompt and the text before the cursor, "a". The
  // backspace then leaves "b" with the cursor at 0: the redraw adds a blank to cover the character
  // that dropped off, and a second prompt puts the cursor in place.
  EXPECT_EQ(take(), "\r>>a\r>>b \r>>");
  feed("x");
  EXPECT_EQ(take(), "\r>>xb \r>>x");
}

TEST_F(LineEditor, LinesRunOnceAndGoToTheHistory) {
  // The line runs at the CR and the LF right after it is swallowed, so there is one entry in ran
  // and one new prompt.
  EXPECT_EQ(feed("ps\r\n"), 0);
  EXPECT_EQ(ran, std::vector<std::string>{"ps"});
  EXPECT_EQ(take(), "ps\n>>");
  feed("\r");  // an empty line: only the prompt
  EXPECT_EQ(take(), "\n>>");
  feed("ver\n");
  EXPECT_EQ(ran, (std::vector<std::string>{"ps", "ver"}));
  // A repeated line moves to the front instead of being stored twice, hence two entries after
  // three commands; the empty line left none.
  feed("ps\r");
  EXPECT_STREQ(console.history().entryAt(0), "ps");
  EXPECT_STREQ(console.history().entryAt(1), "ver");
  EXPECT_EQ(console.history().entryAt(2), nullptr);
  EXPECT_EQ(feed("exit\r"), -1);
}

TEST_F(LineEditor, UpAndDownSearchByThePrefixTyped) {
  // Newest first the history is now ps, ver, pa.
  feed("pa\rver\rps\r");
  take();
  feed("\x1b[A");
  EXPECT_STREQ(console.editLine().cstr(), "ps");
  EXPECT_EQ(take(), "\n>>ps");
  // Clearing the line and typing starts the search at the newest entry again, so ps is found a
  // second time; the next step skips ver, which does not begin with p.
  feed(
      "\x1b\x1b"
      "p\x1b[A");
  EXPECT_STREQ(console.editLine().cstr(), "ps");
  feed("\x1b[A");
  EXPECT_STREQ(console.editLine().cstr(), "pa");
  feed("\x1b[A");  // past the oldest match: nothing changes
  EXPECT_STREQ(console.editLine().cstr(), "pa");
  feed("\x1b[B");
  EXPECT_STREQ(console.editLine().cstr(), "ps");
  feed("\x1b\x1b\x12");  // ^R on an empty line repeats the newest line
  EXPECT_EQ(ran.back(), "ps");
  // The four runs are pa, ver, ps and the repeated ps.
  EXPECT_EQ(ran.size(), 4u);
}

TEST_F(LineEditor, OptionBitsForDelAndExtendedCodes) {
  // With both bits set deleting wins: at cursor 0 a backspace would have left "abc" as it was.
  console.setEditOptions(QNTcommand::kDelDeletes | QNTcommand::kDelBackspace);
  feed("abc\x02\x7f");
  EXPECT_STREQ(console.editLine().cstr(), "bc");
  // The call replaces the whole set of bits, so this switches off the options set before. The
  // codes below go to handleKey directly because they do not fit into the bytes that feed sends.
  console.setEditOptions(0);
  EXPECT_EQ(console.handleKey(335), 0);  // without bit 3 extended codes are dropped
  EXPECT_EQ(console.cursorPos(), 0);
  console.setEditOptions(QNTcommand::kExtendedKeys);
  console.handleKey(335);
  // The line is still "bc", so 2 is its end; 331 then goes one to the left.
  EXPECT_EQ(console.cursorPos(), 2);
  console.handleKey(331);
  EXPECT_EQ(console.cursorPos(), 1);
  console.handleKey(400);  // no entry
  EXPECT_EQ(console.cursorPos(), 1);
}
