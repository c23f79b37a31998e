/*
 * Exercises three small lookups between texts and numbers, which return a default passed by the
 * caller when nothing matches. QNTwordList splits one string at the separator given by its first
 * character and numbers the words from a first value. QNTidTextTable collects text and value pairs
 * from its argument list, and QNTidTable wraps a static array; both end at a null text. A word
 * returned by QNTwordList is cut out of the list's own buffer, so it must be used or copied before
 * the next word is asked for.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTidTable.h"
#include "QNFTlib/strings/QNTidTextTable.h"
#include "QNFTlib/strings/QNTwordList.h"

namespace {

TEST(QNTwordList, FindAndWord) {
  QNTwordList list(":none:conso:syslog:both", 0, -1);
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(list.find("syslog", true), 2);
  EXPECT_EQ(list.find("SYSLOG", false), 2);
  EXPECT_EQ(list.find("SYSLOG", true), -1);
  // A mere prefix of a word is no match.
  EXPECT_EQ(list.find("sys", true), -1);
  EXPECT_EQ(list.find(nullptr, true), -1);
  EXPECT_STREQ(list.word(3, "?"), "both");
  EXPECT_STREQ(list.word(0, "?"), "none");
  EXPECT_STREQ(list.word(4, "?"), "?");
  EXPECT_STREQ(list.word(-1, "?"), "?");
}

TEST(QNTwordList, FirstValueShiftsCodes) {
  QNTwordList list(":none:conso:syslog:both", 10, -1);
  EXPECT_EQ(list.find("none", true), 10);
  EXPECT_STREQ(list.word(10, "?"), "none");
  EXPECT_STREQ(list.word(13, "?"), "both");
  EXPECT_STREQ(list.word(9, "?"), "?");
}

TEST(QNTwordList, EmptyWords) {
  // The first colon names the separator and the second ends an empty word, so the words are ""
  // with code 0 and "a" with code 1.
  QNTwordList list("::a", 0, -7);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.find("", true), 0);
  EXPECT_EQ(list.find("a", true), 1);
  EXPECT_STREQ(list.word(0, "?"), "");
  QNTwordList trailing(",x,", 0, -1);
  EXPECT_EQ(trailing.count(), 2);
  EXPECT_STREQ(trailing.word(1, "?"), "");
}

TEST(QNTwordList, ListsWithoutWords) {
  // A lone separator makes an empty list, not a list with one empty word, so looking for "" gives
  // the default -5 and not 0.
  for (const char* text : {":", "", static_cast<const char*>(nullptr)}) {
    QNTwordList list(text, 0, -5);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.find("", true), -5);
    EXPECT_STREQ(list.word(0, "dflt"), "dflt");
  }
  QNTwordList none;
  EXPECT_STREQ(none.word(0, "dflt"), "dflt");
}

TEST(QNTwordList, OnlyTheLastWordStaysCut) {
  QNTwordList list(":ab:cd:ef", 0, -1);
  const char* first = list.word(0, "?");
  EXPECT_STREQ(first, "ab");
  const char* second = list.word(1, "?");
  EXPECT_STREQ(second, "cd");
  // The first word has lost its end mark by now, so its length must be given.
  EXPECT_EQ(std::string(first, 2), "ab");
  EXPECT_NE(std::string(first), "ab");  // runs on into the following words now
  EXPECT_EQ(list.find("ab", true), 0);
  EXPECT_STREQ(list.word(2, "?"), "ef");
}

// One word of 127 characters empties the whole list, so even the short words "a" and "z" are not
// found. The limit holds for the last word as well.
TEST(QNTwordList, WordOf126CharactersIsKeptLongerListIsRefused) {
  const std::string longest(126, 'w');
  QNTwordList fits((":a:" + longest + ":z").c_str(), 0, -1);
  EXPECT_EQ(fits.count(), 3);
  EXPECT_EQ(fits.find(longest.c_str(), true), 1);
  EXPECT_EQ(fits.find("z", true), 2);
  EXPECT_EQ(fits.word(1, "?"), longest);

  const std::string tooLong(127, 'w');
  QNTwordList refused((":a:" + tooLong + ":z").c_str(), 0, -1);
  EXPECT_EQ(refused.count(), 0);
  EXPECT_EQ(refused.find("a", true), -1);
  EXPECT_EQ(refused.find("z", true), -1);
  EXPECT_STREQ(refused.word(0, "?"), "?");
  QNTwordList longLast((":" + std::string(300, 'x')).c_str(), 0, -1);
  EXPECT_EQ(longLast.count(), 0);
}

TEST(QNTwordList, SetReplacesTheList) {
  QNTwordList list(":a:b", 0, -1);
  // Leaves a word cut in the old buffer, so that set() is tried on a list in that state.
  list.word(1, "?");
  list.set("|x|y|z", 5, -2);
  EXPECT_EQ(list.count(), 3);
  // "z" is the third word: 5 + 2 = 7.
  EXPECT_EQ(list.find("z", true), 7);
  EXPECT_EQ(list.find("a", true), -2);
}

TEST(QNTidTextTable, TextAndValue) {
  enum Progress { kRinging = 4, kBusy = 5 };
  // Value 4 occurs twice and text(4) gives the first pair. The closing null is required, as it
  // ends the argument list.
  const QNTidTextTable table("Ringing", kRinging, "Busy", kBusy, "Again", 4, nullptr);
  EXPECT_EQ(table.count(), 3);
  EXPECT_STREQ(table.text(4, "?"), "Ringing");
  EXPECT_STREQ(table.text(5, "?"), "Busy");
  EXPECT_STREQ(table.text(6, "?"), "?");
  EXPECT_EQ(table.valueOf("busy", false, -1), 5);
  EXPECT_EQ(table.valueOf("busy", true, -1), -1);
  EXPECT_EQ(table.valueOf(nullptr, true, -1), -1);
  const QNTidTextTable empty(nullptr);
  EXPECT_EQ(empty.count(), 0);
  EXPECT_STREQ(empty.text(4, "none"), "none");
}

TEST(QNTidTextTable, TwentyFivePairsGrowTheArrayTwice) {
  const QNTidTextTable table("a", 0, "b", 1, "c", 2, "d", 3, "e", 4, "f", 5, "g", 6, "h", 7, "i", 8,
                             "j", 9, "k", 10, "l", 11, "m", 12, "n", 13, "o", 14, "p", 15, "q", 16,
                             "r", 17, "s", 18, "t", 19, "u", 20, "v", 21, "w", 22, "x", 23, "y", 24,
                             nullptr);
  EXPECT_EQ(table.count(), 25);
  // 25 pairs end at a capacity of 40, while 19 pairs still fit into 20.
  EXPECT_EQ(table.capacity(), 40);
  EXPECT_STREQ(table.text(24, "?"), "y");
  EXPECT_EQ(table.valueOf("s", true, -1), 18);
  const QNTidTextTable nineteen("a", 0, "b", 1, "c", 2, "d", 3, "e", 4, "f", 5, "g", 6, "h", 7, "i",
                                8, "j", 9, "k", 10, "l", 11, "m", 12, "n", 13, "o", 14, "p", 15,
                                "q", 16, "r", 17, "s", 18, nullptr);
  EXPECT_EQ(nineteen.capacity(), 20);
}

TEST(QNTidTable, LookupAndFind) {
  // Id 2 is there twice and the lookup returns the earlier "storage". The null name ends the
  // array.
  static const QNTidPair pairs[] = {
      {1, "core"}, {2, "storage"}, {7, "ui"}, {2, "again"}, {0, nullptr}};
  const QNTidTable table{pairs};
  EXPECT_STREQ(QNFidTableLookup(table, 2, "?"), "storage");
  EXPECT_STREQ(QNFidTableLookup(table, 3, "?"), "?");
  EXPECT_EQ(QNFidTableFind(table, "UI", false, -1), 7);
  EXPECT_EQ(QNFidTableFind(table, "UI", true, -1), -1);
  EXPECT_EQ(QNFidTableFind(table, nullptr, true, -1), -1);
}

}  // namespace
