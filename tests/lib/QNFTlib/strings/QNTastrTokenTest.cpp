// QNTastr::nextToken: splitting the lines of the network files at separators.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"

namespace {

// Separators before the token are skipped, and with remove the source keeps the separator that
// ended it: "  eth0 inet" gives "eth0" and leaves " inet", whose blank the next call skips.
// Without remove the source stays as it was. An empty separator string yields the whole source and
// leaves it in place even with remove.
TEST(QNTastrNextToken, TableOfSourcesSeparatorsAndRemove) {
  struct Case {
    const char* source;
    const char* separators;
    bool remove;
    const char* token;
    const char* sourceAfter;
  };
  const Case cases[] = {
      {"  eth0 inet", " ", true, "eth0", " inet"},
      {" inet", " ", true, "inet", ""},
      {"  eth0 inet", " ", false, "eth0", "  eth0 inet"},
      {"   ", " ", false, "", ""},
      {"   ", " ", true, "", ""},
      {"  eth0 inet", "", true, "  eth0 inet", "  eth0 inet"},
      {"", " ", true, "", ""},
      {"address\t10.0.0.2", " \t", true, "address", "\t10.0.0.2"},
      {"a=b;c", "=;", true, "a", "=b;c"},
      {"=b;c", "=;", true, "b", ";c"},
      {"word", " ", true, "word", ""},
      {"word", " ", false, "word", "word"},
      {",,x,,", ",", true, "x", ",,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.source + "] by [" + c.separators + "]" +
                 (c.remove ? " remove" : ""));
    QNTastr source(c.source);
    const QNTastr token = QNTastr::nextToken(source, c.separators, c.remove);
    EXPECT_STREQ(token.text(), c.token);
    EXPECT_STREQ(source.text(), c.sourceAfter);
  }
}

TEST(QNTastrNextToken, SplitsALineIntoItsWords) {
  QNTastr line("iface  eth0 inet   static");
  std::vector<std::string> words;
  while (!line.isEmpty()) {
    const QNTastr word = QNTastr::nextToken(line, " ", true);
    // Blanks at the end of a line would give one last empty token, as the row "   " in the table
    // above shows, so empty words are dropped.
    if (!word.isEmpty()) words.emplace_back(word.text());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"iface", "eth0", "inet", "static"}));
}

TEST(QNTastrNextToken, TheWholeSourceSharesItsBufferAndTheTokenIsItsOwn) {
  QNTastr source("eth0 up");
  const QNTastr whole = QNTastr::nextToken(source, "", true);
  EXPECT_EQ(whole.text(), source.text());  // shared, not copied
  QNTastr other("eth1 up");
  QNTastr token = QNTastr::nextToken(other, " ", false);
  // Appending is the probe: a token that still pointed into the buffer of other would put the x
  // over the blank behind "eth1".
  token += "x";
  EXPECT_STREQ(other.text(), "eth1 up");
  EXPECT_STREQ(token.text(), "eth1x");
}

}  // namespace
