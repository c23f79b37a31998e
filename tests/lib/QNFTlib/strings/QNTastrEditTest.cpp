/*
 * Checks the editing methods of QNTastr: each table row names a start text, an edit and the
 * expected text, and runEdits applies it. Strings may share one block of text, so every row is run
 * with a second holder that must keep the old content. The remaining tests look at the blocks
 * themselves, through the text pointer and the count of buffers in use, to see when one is reused,
 * freed or overwritten.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"

namespace {

std::string str(const QNTastrc& s) {
  // The length is passed along so that the comparison covers exactly what the string claims to
  // hold, not what a terminating zero would suggest.
  return std::string(s.text(), static_cast<size_t>(s.length()));
}

// This count covers strings outside the test as well, so the tests compare it with a value taken
// beforehand and not with a fixed number.
int32_t buffersInUse() { return QNTastr::stringStatistics()[3]; }

struct EditCase {
  const char* name;
  const char* start;
  std::function<void(QNTastr&)> edit;
  const char* result;
};

void runEdits(const EditCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const EditCase& c = cases[i];
    SCOPED_TRACE(c.name);
    QNTastr s(c.start);
    // The copy makes the block shared before the edit, so an edit that wrote in place would also
    // change this string and fail the last check.
    QNTastr shared(s);  // every edit must leave another holder alone
    c.edit(s);
    EXPECT_EQ(str(s), c.result);
    // A result of 0 means the string's internal state is consistent; the text alone would not show
    // a damaged one.
    EXPECT_EQ(s.validate(), 0);
    EXPECT_EQ(str(shared), c.start);
  }
}

TEST(QNTastrEdit, AppendAndInsert) {
  // Character codes of 0 and 256 are ignored, while the signed char E4, which arrives as -28, is
  // stored as its byte. Insert positions run from 0 to the length: in ab, 2 appends, and 3 and -1
  // change nothing. Counts above the text's length, such as 9 for xyz, are clipped.
  const EditCase cases[] = {
      {"appendChar", "ab", [](QNTastr& s) { s.appendChar('c'); }, "abc"},
      {"appendChar 0", "ab", [](QNTastr& s) { s.appendChar(0); }, "ab"},
      {"appendChar 256", "ab", [](QNTastr& s) { s.appendChar(256); }, "ab"},
      {"appendChar signed", "ab",
       [](QNTastr& s) { s.appendChar(static_cast<signed char>('\xE4')); }, "ab\xE4"},
      {"appendChar to empty", "", [](QNTastr& s) { s.appendChar('x'); }, "x"},
      {"insertChar middle", "ac", [](QNTastr& s) { s.insertChar(1, 'b'); }, "abc"},
      {"insertChar front", "bc", [](QNTastr& s) { s.insertChar(0, 'a'); }, "abc"},
      {"insertChar end", "ab", [](QNTastr& s) { s.insertChar(2, 'c'); }, "abc"},
      {"insertChar beyond", "ab", [](QNTastr& s) { s.insertChar(3, 'c'); }, "ab"},
      {"insertChar negative", "ab", [](QNTastr& s) { s.insertChar(-1, 'c'); }, "ab"},
      {"appendRepeated", "a", [](QNTastr& s) { s.appendRepeated('-', 3); }, "a---"},
      {"appendRepeated 0", "a", [](QNTastr& s) { s.appendRepeated('-', 0); }, "a"},
      {"insertRepeated", "ad", [](QNTastr& s) { s.insertRepeated(1, '.', 2); }, "a..d"},
      {"insertRepeated empty", "", [](QNTastr& s) { s.insertRepeated(0, '.', 2); }, ".."},
      {"append", "ab", [](QNTastr& s) { s.append("cd"); }, "abcd"},
      {"append empty", "ab", [](QNTastr& s) { s.append(""); }, "ab"},
      {"appendText capped", "ab", [](QNTastr& s) { s.appendText("cdef", 2); }, "abcd"},
      {"appendText null", "ab", [](QNTastr& s) { s.appendText(nullptr, 5); }, "ab"},
      {"appendText to empty", "", [](QNTastr& s) { s.appendText("xyz", 9); }, "xyz"},
  };
  runEdits(cases, std::size(cases));
}

TEST(QNTastrEdit, ReplaceAndRemove) {
  // A start equal to the length is valid for replaceRange and appends, while one beyond it changes
  // nothing; a negative count removes nothing and inserts. The arguments of erase are a start and
  // a count, those of eraseRange a start and an end that is not included: 2 and 4 on abcdef leave
  // abef. Replaced text is not searched again, so aa becomes aaaa. The toUpper literals are split
  // because the e after DF would be read as another hex digit.
  const EditCase cases[] = {
      {"replaceRange", "abcdef", [](QNTastr& s) { s.replaceRange(1, 2, "XYZ"); }, "aXYZdef"},
      {"replaceRange shrink", "abcdef", [](QNTastr& s) { s.replaceRange(1, 4, "-"); }, "a-f"},
      {"replaceRange insert", "abc", [](QNTastr& s) { s.replaceRange(1, -5, "--"); }, "a--bc"},
      {"replaceRange whole", "abc", [](QNTastr& s) { s.replaceRange(0, 3, "z"); }, "z"},
      {"replaceRange whole by empty", "abc", [](QNTastr& s) { s.replaceRange(0, 9, ""); }, ""},
      {"replaceRange at end", "abc", [](QNTastr& s) { s.replaceRange(3, 1, "d"); }, "abcd"},
      {"replaceRange beyond", "abc", [](QNTastr& s) { s.replaceRange(4, 1, "d"); }, "abc"},
      {"replaceFirst", "a.b.c", [](QNTastr& s) { EXPECT_TRUE(s.replaceFirst(".", "::")); },
       "a::b.c"},
      {"replaceFirst folded", "aXb",
       [](QNTastr& s) { EXPECT_TRUE(s.replaceFirst("x", "-", false)); }, "a-b"},
      {"replaceFirst from", "a.b.c",
       [](QNTastr& s) { EXPECT_TRUE(s.replaceFirst(".", "", true, 2)); }, "a.bc"},
      {"replaceFirst none", "abc", [](QNTastr& s) { EXPECT_FALSE(s.replaceFirst("x", "y")); },
       "abc"},
      {"replaceFirst all of it", "abc", [](QNTastr& s) { EXPECT_TRUE(s.replaceFirst("abc", "")); },
       ""},
      {"replaceAll", "a.b.c", [](QNTastr& s) { s.replaceAll(".", "--"); }, "a--b--c"},
      {"replaceAll not rescanned", "aa", [](QNTastr& s) { s.replaceAll("a", "aa"); }, "aaaa"},
      {"replaceAll to empty", "xx", [](QNTastr& s) { s.replaceAll("x", ""); }, ""},
      {"replaceAll longer what", "ab", [](QNTastr& s) { s.replaceAll("abc", "z"); }, "ab"},
      {"replaceChars", "a/b\\c", [](QNTastr& s) { s.replaceChars("/\\", '|'); }, "a|b|c"},
      {"replaceChars negative", "ab", [](QNTastr& s) { s.replaceChars("a", -4); }, "ab"},
      {"erase", "abcdef", [](QNTastr& s) { s.erase(1, 2); }, "adef"},
      {"erase clipped", "abcdef", [](QNTastr& s) { s.erase(4, 99); }, "abcd"},
      {"erase all", "abc", [](QNTastr& s) { s.erase(0, 3); }, ""},
      {"erase beyond", "abc", [](QNTastr& s) { s.erase(3, 1); }, "abc"},
      {"eraseRange", "abcdef", [](QNTastr& s) { s.eraseRange(2, 4); }, "abef"},
      {"eraseRange all", "abc", [](QNTastr& s) { s.eraseRange(0, 3); }, ""},
      {"eraseRange reversed", "abc", [](QNTastr& s) { s.eraseRange(2, 1); }, "abc"},
      {"chop any", "ab", [](QNTastr& s) { EXPECT_TRUE(s.chop(0)); }, "a"},
      {"chop only", "a", [](QNTastr& s) { EXPECT_TRUE(s.chop(0)); }, ""},
      {"chop match", "ab\n", [](QNTastr& s) { EXPECT_TRUE(s.chop('\n')); }, "ab"},
      {"chop mismatch", "ab", [](QNTastr& s) { EXPECT_FALSE(s.chop('x')); }, "ab"},
      {"chop high", "a\xFF", [](QNTastr& s) { EXPECT_FALSE(s.chop(255)); }, "a\xFF"},
      {"setChar", "abc", [](QNTastr& s) { s.setChar(1, 'B'); }, "aBc"},
      {"setChar 0", "abc", [](QNTastr& s) { s.setChar(1, 0); }, "abc"},
      {"setChar beyond", "abc", [](QNTastr& s) { s.setChar(3, 'x'); }, "abc"},
      {"reverse", "abc", [](QNTastr& s) { s.reverse(); }, "cba"},
      {"toUpper",
       "stra\xDF"
       "e \xE4\xFF",
       [](QNTastr& s) { s.toUpper(); },
       "STRA\xDF"
       "E \xC4\x9F"},
      {"toLower", "\xC4Z\xDE", [](QNTastr& s) { s.toLower(); }, "\xE4z\xFE"},
  };
  runEdits(cases, std::size(cases));
}

TEST(QNTastrEdit, AssignFromAndSub) {
  QNTastr s("old");
  // The arguments are a start and a count. A count that is too large is clipped, as 99 is below,
  // but a start at or past the end fails and leaves the string empty.
  EXPECT_TRUE(s.assignFrom("abcdef", 2, 3));
  EXPECT_EQ(str(s), "cde");
  EXPECT_TRUE(s.assignFrom("abc", 1, 99));
  EXPECT_EQ(str(s), "bc");
  EXPECT_FALSE(s.assignFrom("abc", 3, 5));
  EXPECT_EQ(s.length(), 0);
  EXPECT_FALSE(s.assignFrom(nullptr, 0, 5));
  EXPECT_TRUE(s.assignSub("abcdef", 1, 5));
  EXPECT_EQ(str(s), "bcdef");
  // Unlike assignFrom, this does not clip: 2 + 5 = 7 exceeds the 6 characters, so it fails and
  // empties the string, while 1 + 5 = 6 just fits.
  EXPECT_FALSE(s.assignSub("abcdef", 2, 5));
  EXPECT_EQ(s.length(), 0);
  EXPECT_FALSE(s.assignSub("abc", -1, 1));
}

TEST(QNTastrEdit, AssignKeepsAPrivateBlockThatFits) {
  QNTastr s("a longer text here");
  // The string is the sole holder of its block, and the shorter text fits in it, so the address
  // must stay the same. The pointer is compared, not read through.
  const char* block = s.text();
  s.assign("short", 5);
  EXPECT_EQ(s.text(), block);
  EXPECT_EQ(str(s), "short");
}

TEST(QNTastrEdit, AssigningAnEmptyViewFreesTheBlock) {
  QNTastr s("abc");
  // The count is taken while s holds its block, so the drop by one shows that an empty string
  // keeps none.
  const int32_t buffers = buffersInUse();
  s = QNTastrc("");
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(buffersInUse(), buffers - 1);
}

TEST(QNTastrEdit, WipeOverwritesAndClearsAPrivateBlock) {
  QNTastr s("secret");
  QNTastr shared(s);
  // With a second holder the wipe must refuse and change nothing, because overwriting the block
  // would destroy the other string's text too.
  EXPECT_FALSE(s.wipe());
  EXPECT_EQ(str(s), "secret");
  EXPECT_EQ(str(shared), "secret");
  // Clearing the copy gives up its share, which makes s the sole holder and lets the wipe succeed.
  shared.clear();
  EXPECT_TRUE(s.wipe());
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.validate(), 0);
  QNTastr empty;
  // With nothing to overwrite the wipe still counts as done.
  EXPECT_TRUE(empty.wipe());
}

TEST(QNTastrEdit, Separators) {
  // Both kinds of slash count as a closing separator: addSlash adds nothing after either, and
  // removeSlash takes either away. An empty text becomes a single slash, and a lone slash becomes
  // empty.
  const EditCase cases[] = {
      {"addSlash", "dir", [](QNTastr& s) { s.addSlash(); }, "dir/"},
      {"addSlash present", "dir/", [](QNTastr& s) { s.addSlash(); }, "dir/"},
      {"addSlash foreign", "dir\\", [](QNTastr& s) { s.addSlash(); }, "dir\\"},
      {"addSlash empty", "", [](QNTastr& s) { s.addSlash(); }, "/"},
      {"removeSlash", "dir/", [](QNTastr& s) { s.removeSlash(); }, "dir"},
      {"removeSlash foreign", "dir\\", [](QNTastr& s) { s.removeSlash(); }, "dir"},
      {"removeSlash only", "/", [](QNTastr& s) { s.removeSlash(); }, ""},
      {"removeSlash none", "dir", [](QNTastr& s) { s.removeSlash(); }, "dir"},
      {"toSlashes", "a\\b\\c", [](QNTastr& s) { s.toSlashes(); }, "a/b/c"},
  };
  runEdits(cases, std::size(cases));
}

TEST(QNTastrEdit, PairDestroysBothStrings) {
  const int32_t buffers = buffersInUse();
  {
    // The inner block ends the pair's life before the last count. Each string owns one buffer, so
    // the count rises by 2 and must return to where it began.
    QNTastrPair pair{"first", "second"};
    EXPECT_EQ(str(pair.second), "second");
    EXPECT_EQ(buffersInUse(), buffers + 2);
  }
  EXPECT_EQ(buffersInUse(), buffers);
}

}  // namespace
