// The interpreter on a small command list: words, numbers, "::" chains, result texts,
// unknown and unimplemented commands, the default handler and the help listing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/command/QNTcmd.h"
#include "QNFTlib/command/QNTcmdArgs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/print/QNToutStreamMem.h"

namespace {
// Global because handlers are plain functions with a fixed signature. SetUp clears it, but a test
// that loops over cases has to clear it for each one.
std::vector<std::string> calls;  // "name:word1|word2..." of every handler run
// What record returns, so a test can choose the outcome of a command.
int nextResult = 0;

// Word 0 is the command itself. The bars show where words were cut, so "a|b" is two words and "a
// b" would be one.
int record(QNTcommand& /*shell*/, QNTcmdArgs& args) {
  std::string line = args.arg(0).cstr();
  line += ":";
  for (int i = 1; i < args.count(); ++i) line += (i > 1 ? "|" : "") + std::string(args.argCStr(i));
  calls.push_back(line);
  return nextResult;
}

int number(QNTcommand& shell, QNTcmdArgs& args) {
  // Converted in a statement of its own, so the error is already set when takeError reads it
  // below. A failed conversion gives -1, which only the error code tells apart from a real -1.
  const int64_t v = args.toInt(1);
  shell << "value=" << static_cast<long long>(v) << " error=" << args.takeError() << "\n";
  return 0;
}

int helpHandler(QNTcommand& shell, QNTcmdArgs& args) { return shell.help(args, 0); }

// Indexed by a handler's result. Entry 3 is empty and prints nothing, and the null ends the table,
// so a result of 7 has no text and is printed as a number.
const char* const kResults[] = {"", "OK", "Bad parameter", "", nullptr};

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    nextResult = 0;
    shell.setOutput(&out);
    // The tests rely on the result texts and on number base 16 set here. The final null means no
    // group names.
    shell.init(&list, ">>", true, kResults, 0xFFFFFFFF, 16, "test", true, nullptr);
  }
  // Returns what the line printed and leaves its result in last. The output is emptied first, so
  // texts of earlier lines do not mix in.
  std::string run(const char* line) {
    out.reset(false);
    last = shell.dispatchLine(QNTstr(line));
    return out.c_str();
  }

  // Must stay ahead of the commands, which take it in their constructors; members are built in
  // this order and destroyed in reverse. For the same reason out stands before shell.
  QNTlist2<QNTcmd*> list;
  QNTcmd ver{list, record, 0xFFFFFFFF, 0, "ver", nullptr, "Display version info.", nullptr};
  QNTcmd ps{list, record, 0xFFFFFFFF, 0, "ps", "", "Display list of connected clients.", ""};
  QNTcmd num{list, number, 0xFFFFFFFF, 0, "num", "<n>", "A number.", nullptr};
  // Has no handler, which makes it the unimplemented command.
  QNTcmd call{list, nullptr, 0xFFFFFFFF, 0, "call", "<name> <grp>", "Call by name.", nullptr};
  QNTcmd c{list, record, 0xFFFFFFFF, 0, "c", "<name>", "Call thru Core.", nullptr};
  QNTcmd aes{list, record, 0xFFFFFFFF, 0, "aes", "[reset]", nullptr, "AES/EBU chips: dumps."};
  QNTcmd help{list, helpHandler, 0xFFFFFFFF, 0, "help", nullptr, "Print list.", nullptr};
  QNToutStreamMem out;
  QNTcommand shell;
  int last = 0;
};
}  // namespace

TEST_F(Interpreter, WordsAreCutAtBlanksOnly) {
  struct Case {
    const char* line;
    // A tab inside the line stays part of a word, though tabs at either end are trimmed. Quotes do
    // not group: "a b" in quotes becomes two words that keep their quote characters.
    const char* call;
  } cases[] = {
      {"ver a b", "ver:a|b"}, {"  ver   a    b  ", "ver:a|b"}, {"ver a\tb", "ver:a\tb"},
      {"\tver a\t", "ver:a"}, {"ver \"a b\"", "ver:\"a|b\""},
  };
  for (const Case& k : cases) {
    calls.clear();
    run(k.line);
    ASSERT_EQ(calls.size(), 1u) << k.line;
    EXPECT_EQ(calls[0], k.call) << k.line;
  }
}

TEST_F(Interpreter, NumbersReadInTheBaseWithPrefixes) {
  // A prefix overrides the current base: # is decimal, % binary, $ and 0x hexadecimal and o octal,
  // so o17 is 8 + 7 = 15 and $ff is 255 even in base 10. Error -1 stands for a missing word and -2
  // for one that is no number.
  struct Case {
    int base;
    const char* word;
    const char* printed;
  } cases[] = {
      {16, "10", "value=16 error=0"},   {16, "#10", "value=10 error=0"},
      {16, "%10", "value=2 error=0"},   {16, "$10", "value=16 error=0"},
      {16, "0x10", "value=16 error=0"}, {16, "0X1f", "value=31 error=0"},
      {16, "o17", "value=15 error=0"},  {16, "-10", "value=-16 error=0"},
      {10, "10", "value=10 error=0"},   {10, "$ff", "value=255 error=0"},
      {10, "ff", "value=-1 error=-2"},  {16, "xyz", "value=-1 error=-2"},
      {16, "", "value=-1 error=-1"},
  };
  for (const Case& k : cases) {
    shell.setNumberBase(k.base);
    const std::string printed = run((std::string("num ") + k.word).c_str());
    EXPECT_EQ(printed, std::string(k.printed) + "\n") << k.base << " " << k.word;
  }
}

TEST_F(Interpreter, ChainsRunInOrderAndSkipEmptyParts) {
  // Empty parts are skipped without an error, and a trailing '&' is removed before the handler
  // sees its words.
  struct Case {
    const char* line;
    std::vector<std::string> calls;
  } cases[] = {
      {"ver::ps", {"ver:", "ps:"}},
      {"ver :: ps", {"ver:", "ps:"}},
      {"::ps", {"ps:"}},
      {"ps::", {"ps:"}},
      {"ver:: ::ps", {"ver:", "ps:"}},
      {"ps & ", {"ps:"}},
      {"ver x::ps y &", {"ver:x", "ps:y"}},
      {"::", {}},
  };
  for (const Case& k : cases) {
    calls.clear();
    run(k.line);
    EXPECT_EQ(calls, k.calls) << k.line;
    EXPECT_EQ(last, 0) << k.line;
  }
  // Run again because the loop ended with "::", and entry 0 is the newest line. The history keeps
  // the '&' but not the trailing blank.
  run("ps & ");
  EXPECT_STREQ(shell.history().entryAt(0), "ps &");
}

TEST_F(Interpreter, ResultsPrintTheirTextAndKeepStopsTheChain) {
  // The 0x4000 bit stops the chain and makes the result that of the line. It is masked off for the
  // text lookup, so 0x4002 prints text 2, but a number without text is printed whole: 0x4007 is
  // 16384 + 7 = 16391. Results without the bit let ps run as well and the line gives 0, while -1
  // stops the chain silently.
  struct Case {
    int result;
    const char* printed;
    int lineResult;
    size_t callsRun;
  } cases[] = {
      {1, "OK\nOK\n", 0, 2},
      {2, "Bad parameter\nBad parameter\n", 0, 2},
      {3, "", 0, 2},
      {7, "ERROR: 7 (0x7)\nERROR: 7 (0x7)\n", 0, 2},
      {0x4002, "Bad parameter\n", 0x4002, 1},
      {0x4007, "ERROR: 16391 (0x4007)\n", 0x4007, 1},
      {-1, "", -1, 1},
  };
  for (const Case& k : cases) {
    calls.clear();
    nextResult = k.result;
    EXPECT_EQ(run("ver::ps"), k.printed) << k.result;
    EXPECT_EQ(last, k.lineResult) << k.result;
    EXPECT_EQ(calls.size(), k.callsRun) << k.result;
  }
}

TEST_F(Interpreter, UnknownAndUnimplementedCommands) {
  // An unknown command ends the chain, so ver does not run, yet the line still gives 0. An
  // unimplemented one is reported and the chain goes on.
  EXPECT_EQ(run("nope::ver"), "ERROR: Unknown command: nope\n");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(last, 0);
  EXPECT_EQ(run("VER"), "ERROR: Unknown command: VER\n");
  EXPECT_EQ(run("call a b::ver"), "ERROR: Not implemented: call\n");
  EXPECT_EQ(calls, std::vector<std::string>{"ver:"});
  EXPECT_EQ(last, 0);
}

TEST_F(Interpreter, TheDefaultHandlerTakesUnknownWords) {
  // A command without a name becomes the default handler. It gets the unknown word as word 0, and
  // known names are still found as before.
  QNTcmd dflt{list, record, 0xFFFFFFFF, 0, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(run("nope 1 2"), "");
  EXPECT_EQ(calls, std::vector<std::string>{"nope:1|2"});
  EXPECT_EQ(shell.lookup(QNTstr("ps"), nullptr), &ps);
}

TEST_F(Interpreter, WithoutListsALineGivesMinusOne) {
  // Never initialized, so it has no list to search; that gives -1, whereas an unknown command
  // gives 0.
  QNTcommand empty;
  EXPECT_EQ(empty.dispatchLine(QNTstr("ver")), -1);
}

TEST_F(Interpreter, HelpListings) {
  // Names are listed in alphabetical order, not in the order of declaration. The short list uses
  // only the short description, which leaves a blank line for aes. The detailed one prefers the
  // long text and falls back to the short one when the long text is null, as for ver, or empty, as
  // for ps. The listing for 'ca*' holds c as well as call.
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"help",
       "Type 'help <command>' to get specific help about a command.\n"
       "Type 'help *' to get a short list of commands.\n"
       "Type 'help **' to get a detailled list of commands.\n"
       "Type 'help <chars>*' to get a list of commands starting with <chars>.\n"
       "'#' starts a decimal number, '%' a binary number, '$' a hex number.\n"
       "Current number base is 16.\n"
       "Separate multiple commands on a line by '::'.\n"
       "List of available commands:\n"
       "\n"
       "aes c call help num ps ver \n"},
      {"help *",
       "Short command list:\n"
       "aes [reset]\n   \n"
       "c <name>\n   Call thru Core.\n"
       "call <name> <grp>\n   Call by name.\n"
       "help \n   Print list.\n"
       "num <n>\n   A number.\n"
       "ps \n   Display list of connected clients.\n"
       "ver \n   Display version info.\n"},
      {"help **",
       "Detailled command list:\n"
       "Command....: aes [reset]\nDescription: AES/EBU chips: dumps.\n\n"
       "Command....: c <name>\nDescription: Call thru Core.\n\n"
       "Command....: call <name> <grp>\nDescription: Call by name.\n\n"
       "Command....: help \nDescription: Print list.\n\n"
       "Command....: num <n>\nDescription: A number.\n\n"
       "Command....: ps \nDescription: Display list of connected clients.\n\n"
       "Command....: ver \nDescription: Display version info.\n\n"},
      {"help ca*", "Commands matching 'ca*':\nc call \n"},
      {"help zz*", "No commands found matching 'zz*'!\n"},
      {"help aes", "Command....: aes [reset]\nDescription: AES/EBU chips: dumps.\n"},
      {"help AES",
       "Command '"
       "AES"
       "' not found!\n"},
      {"help nope", "Command 'nope' not found!\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(run(k.line), k.text) << k.line;
}

TEST_F(Interpreter, HelpWithKeySummaryAndGroups) {
  // With group names set, help for a command adds a Group line, which the fixture's shell does not
  // print.
  const char* const groups[] = {"Main", nullptr};
  QNTcommand grouped(&out);
  grouped.init(&list, ">>", true, kResults, 0, 10, "g", true, groups);
  QNTcmdArgs args;
  // Splits the words directly and calls help without a dispatch, so no command named '?' has to
  // exist.
  args.split(QNTstr("? ver"), 10, true);
  out.reset(false);
  grouped.help(args, 0);
  EXPECT_STREQ(out.c_str(),
               "Command....: ver \nDescription: Display version info.\nGroup......: Main\n");
  args.split(QNTstr("?"), 10, true);
  out.reset(false);
  // The flag adds the section on line editing keys. Only its beginning and end are compared below.
  grouped.help(args, QNTcommand::kKeyHelp);
  const std::string text = out.c_str();
  EXPECT_NE(text.find("Current number base is 10.\nSeparate multiple commands on a line by '::'.\n"
                      "Line editing commands are:\n"
                      "  ^R repeats last command, ^L & ^K recall previous commands.\n"),
            std::string::npos);
  EXPECT_NE(text.find("  ESC clears command line.\nList of available commands:\n"),
            std::string::npos);
}

TEST(CmdArgs, Helpers) {
  QNTcmdArgs args;
  args.split(QNTstr("rs232 loc hello  world"), 16, true);
  // The count includes the command word, while countBetween leaves it out and sees 3. The double
  // blank makes no empty word, and joinFrom puts a single blank back.
  EXPECT_EQ(args.count(), 4);
  EXPECT_TRUE(args.countBetween(3, 3));
  EXPECT_FALSE(args.countBetween(0, 2));
  EXPECT_STREQ(args.joinFrom(2).cstr(), "hello world");
  EXPECT_TRUE(args.joinFrom(4).isEmpty());
  EXPECT_EQ(args.argCStr(9), nullptr);
  // The result is the position in the list, counted from 0, so loc gives 1. No match gives -1 and
  // a missing word -2; a last argument of -1 ignores case.
  EXPECT_EQ(args.matchWord(1, ":dly:loc:rem", 0, 0), 1);
  EXPECT_EQ(args.matchWord(1, ":dly:LOC:rem", 0, 0), -1);
  EXPECT_EQ(args.matchWord(1, ":dly:LOC:rem", 0, -1), 1);
  EXPECT_EQ(args.matchWord(7, ":dly:loc", 0, 0), -2);
  // Names and values alternate up to the null, and the value after it is returned when nothing
  // matches. Without that null the end of the list could not be found.
  EXPECT_EQ(args.matchPair(1, 0, "dly", 5, "loc", 9, nullptr, -3), 9);
  EXPECT_EQ(args.matchPair(2, 0, "dly", 5, nullptr, -3), -3);
  int64_t v = 0;
  args.split(QNTstr("x 100 #300"), 16, true);
  // In base 16 the word 100 is 256, which shows that the upper limit is included. #300 is decimal
  // 300 and falls outside, but that leaves no error behind.
  EXPECT_TRUE(args.getIntInRange(1, v, 0, 256));
  EXPECT_EQ(v, 256);
  EXPECT_FALSE(args.getIntInRange(2, v, 0, 256));
  EXPECT_EQ(args.takeError(), 0);
}
