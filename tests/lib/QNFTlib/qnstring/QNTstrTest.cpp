// The older string class: blocks, sharing and the reuse rule, access, comparison,
// search, extraction and editing, each family as a table.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/qnstring/QNTstr.h"

namespace {

// Built from the stored length and not from the first NUL, so characters behind a NUL are compared
// too.
std::string text(const QNTstr& s) { return std::string(s.cstr(), static_cast<size_t>(s.length())); }

// The expected text, or the null string for null.
void expectText(const char* expected, const QNTstr& s) {
  // A null string and an empty block both read as "", so null has to be asked for directly.
  if (expected == nullptr) {
    EXPECT_TRUE(s.isNull()) << text(s);
  } else {
    EXPECT_EQ(expected, text(s));
  }
}

// A string holding n characters in the block that growing from one character gives.
QNTstr grown(int n) {
  // Growing one character at a time fills the spare room of the block already held. 40 characters
  // stay in 64 bytes this way, while a block sized for 40 takes 96.
  QNTstr s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(QNTstr, NullStringAgainstAnEmptyBlock) {
  // The null string has no block at all, yet cstr() still gives a readable empty text. An empty
  // literal, a null pointer, a length of zero and a NUL fill character all lead to it.
  const QNTstr null;
  for (const QNTstr& s : {QNTstr(""), QNTstr(static_cast<const char*>(nullptr)), QNTstr("abc", 0),
                          QNTstr('x', 0), QNTstr('\0', 4)}) {
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(0, s.blockSize());
    EXPECT_EQ(0, s.refCount());
    EXPECT_STREQ("", s.cstr());
    EXPECT_TRUE(s == null);
  }
  // Filtering away all characters keeps the block with length 0. Such a string is empty but not
  // null, and it compares unequal to the null string, so isEmpty() and a comparison with null are
  // not interchangeable.
  QNTstr empty("abc");
  EXPECT_EQ(3, empty.filter("abc", 0, true));
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(0, empty.length());
  EXPECT_GT(empty.blockSize(), 0);
  EXPECT_FALSE(empty == null);
  EXPECT_TRUE(empty != null);
  // Erasing the whole text, unlike filtering it away, does give the null string.
  QNTstr erased("abc");
  erased.erase(0, 2);
  EXPECT_TRUE(erased.isNull());
}

TEST(QNTstr, BlockSizeFollowsTheLength) {
  // The lengths lie on both sides of the steps: 32 characters fit the 64-byte block and 33 need
  // 96, then 64 still fit 96 and 65 need 128.
  const struct {
    int length;
    int blockSize;
  } cases[] = {{1, 64}, {32, 64}, {33, 96}, {64, 96}, {65, 128}, {100, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const QNTstr s('x', c.length);
    EXPECT_EQ(c.blockSize, s.blockSize());
    EXPECT_EQ(c.length, s.length());
  }
  QNTstr one;
  one += 'a';
  EXPECT_EQ(64, one.blockSize());
}

// The capacity here is the block size less 12, so 52 for a block of 64 and 244 for one of 256. A
// block is kept while the new length is below the capacity and not more than 51 below it. Outside
// that range a block of fitting size is taken.
TEST(QNTstr, ReuseThresholds) {
  QNTstr s = grown(40);
  ASSERT_EQ(64, s.blockSize());  // grown one character at a time from a 64-byte block
  QNTstr eleven = s;
  // The copy shares the block of s until it is detached. This has to happen before the appends
  // below, which need s to be the single owner to reuse its block.
  eleven.detach();
  ASSERT_EQ(96, eleven.blockSize());  // a private copy is sized for its length
  s.appendChars('x', 11);
  EXPECT_EQ(64, s.blockSize());  // 51 < 52
  EXPECT_EQ(51, s.length());
  // Takes the 11 added characters off again, so the next append starts from 40 once more and
  // reaches exactly 52.
  s.erase(-11, -1);
  s.appendChars('x', 12);
  EXPECT_EQ(96, s.blockSize());  // 52 is no longer below the capacity
  QNTstr shrink = grown(40);
  shrink.erase(1, -1);
  EXPECT_EQ(64, shrink.blockSize());  // 52 - 51 <= 1
  EXPECT_EQ("a", text(shrink));
  shrink.erase(0, 0);
  EXPECT_TRUE(shrink.isNull());
  QNTstr big('y', 200);  // capacity 244
  ASSERT_EQ(256, big.blockSize());
  // Both ends are included, so 84 of the 200 characters go. The remaining 116 are too few for the
  // large block and move to one of 160.
  big.erase(0, 83);  // 116 characters: 244 - 51 = 193 > 116
  EXPECT_EQ(160, big.blockSize());
}

TEST(QNTstr, CopyOnWrite) {
  QNTstr a("hello");
  // Copying shares the block and raises its count; the text is duplicated when one of the owners
  // changes it.
  QNTstr b = a;
  EXPECT_EQ(2, a.refCount());
  EXPECT_EQ(a.cstr(), b.cstr());
  b += 'x';
  EXPECT_EQ("hello", text(a));
  EXPECT_EQ("hellox", text(b));
  EXPECT_EQ(1, a.refCount());
  EXPECT_EQ(1, b.refCount());
  QNTstr c = a;
  // Both already hold the same block, so the count must neither rise nor fall.
  c = a;  // the same block: nothing changes
  EXPECT_EQ(2, a.refCount());
  QNTstr d;
  // assignPrivate copies the text at once, which leaves the count of a alone.
  d.assignPrivate(a);
  EXPECT_EQ(1, d.refCount());
  EXPECT_NE(a.cstr(), d.cstr());
  EXPECT_TRUE(a == d);
  QNTstr e = a;
  // Wiping a shared block would destroy the text of a and c as well, so the call refuses and
  // reports false.
  EXPECT_FALSE(e.wipe());  // shared
  e.setCharAt(0, 'j');
  EXPECT_EQ("hello", text(a));
  EXPECT_EQ("jello", text(e));
  QNTstr f = a;
  // Clearing f gives up its own share and leaves the text to the others. By now d and e have
  // blocks of their own.
  f.clear();
  EXPECT_EQ(2, a.refCount());  // c still shares it
  // Appending to the null string shares the other's block.
  QNTstr g;
  g += a;
  EXPECT_EQ(a.cstr(), g.cstr());
}

TEST(QNTstr, ConstructionAndAssignment) {
  // The count is an upper limit: a NUL inside it ends the text earlier, and -1 takes everything up
  // to the NUL.
  EXPECT_EQ("ab", text(QNTstr("abcdef", 2)));
  EXPECT_EQ("ab", text(QNTstr("ab\0cd", 5)));
  EXPECT_EQ("abcdef", text(QNTstr("abcdef", -1)));
  EXPECT_EQ("xxx", text(QNTstr('x', 3)));
  EXPECT_EQ("-1234567890123", text(QNTstr(-1234567890123LL)));
  EXPECT_EQ("0", text(QNTstr(0LL)));
  QNTstr s("hello world");
  // This pointer leads into the block of s. It is still good for the second assign because the
  // first one leaves the block alone, even though a length of 3 was asked for. It must not be used
  // after the second.
  const char* own = s.cstr();
  s.assign(own, 3);  // its own text: unchanged
  EXPECT_EQ("hello world", text(s));
  s.assign(own + 6, -1);  // a part of its own text is copied first
  EXPECT_EQ("world", text(s));
  s = "";
  EXPECT_TRUE(s.isNull());
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.isNull());
}

TEST(QNTstr, BuffersAndAccess) {
  const QNTstr s("abc");
  char buf[8];
  // Filling with Z first makes it visible which bytes a call has written and which it has left
  // alone.
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_STREQ("abc", s.toBuffer(buf));
  // Given no buffer, toBuffer allocates an array that belongs to the caller, who releases it with
  // delete[].
  char* owned = s.toBuffer(nullptr);
  EXPECT_STREQ("abc", owned);
  delete[] owned;
  std::memset(buf, 'Z', sizeof buf);
  // With room for five, the rest behind the text is filled with NUL, and the sixth byte keeps its
  // Z.
  s.toBuffer(buf, 5);
  EXPECT_EQ(0, std::memcmp(buf, "abc\0\0Z", 6));
  // The buffer still holds "abc" from the call before. A closing NUL would have replaced the c, so
  // the comparison shows that a short buffer is left without one.
  s.toBuffer(buf, 2);
  EXPECT_EQ(0, std::memcmp(buf, "abc", 3));  // two bytes written, no NUL
  QNTstr m;
  // The returned pointer leads to the string's own characters, so writing through it changes m
  // directly.
  char* room = m.makeBuffer(4, '-');
  ASSERT_NE(nullptr, room);
  EXPECT_STREQ("----", room);
  room[1] = 'x';
  EXPECT_EQ("-x--", text(m));
  // A length of 1 is refused, and the string is null afterwards. A NUL as fill character is
  // refused as well.
  EXPECT_EQ(nullptr, m.makeBuffer(1, '-'));
  EXPECT_TRUE(m.isNull());
  EXPECT_EQ(nullptr, m.makeBuffer(4, 0));
  QNTstr w("secret");
  // Wiping sets the characters to NUL but keeps the length, so the string still counts six of
  // them.
  EXPECT_TRUE(w.wipe());
  EXPECT_EQ(6, w.length());
  EXPECT_EQ(0, w.charAt(0));
  EXPECT_TRUE(QNTstr().wipe());

  // A negative index counts from the end, so -1 is the last and -3 the first of three characters.
  // An index outside the text gives 0 on both sides.
  const struct {
    int index;
    int expected;
  } chars[] = {{0, 'a'}, {2, 'c'}, {3, 0}, {-1, 'c'}, {-3, 'a'}, {-4, 0}, {9, 0}};
  for (const auto& c : chars) EXPECT_EQ(c.expected, s.charAt(c.index)) << c.index;
  EXPECT_EQ('a', s.firstChar());
  EXPECT_EQ('c', s.lastChar());
  EXPECT_EQ(0, QNTstr().lastChar());
  EXPECT_EQ('a' + 'b' + 'c', s.charSum());
  // The characters are added as signed values, so two bytes of FF count as -1 each.
  EXPECT_EQ(-2, QNTstr("\xFF\xFF").charSum());
  EXPECT_EQ(0, QNTstr().charSum());
}

TEST(QNTstr, ConcatenationAndPrinting) {
  const QNTstr a("ab");
  EXPECT_EQ("abcd", text(a + QNTstr("cd")));
  EXPECT_EQ("abc", text(a + 'c'));
  // The operator ignores a NUL character, while appendChar stores it and makes the string one
  // longer.
  EXPECT_EQ("ab", text(a + '\0'));
  QNTstr withNul = a;
  withNul.appendChar('\0');
  // The length 3 is given because the literal would otherwise end before its NUL.
  EXPECT_EQ(std::string("ab\0", 3), text(withNul));
  EXPECT_EQ("xyab", text("xy" + a));
  EXPECT_EQ("ab", text(QNTstr() + a));
  char out[32];
  QNTbufprint p(out, sizeof out);
  // The width holds for the next item alone: "ab" is padded to five characters, and the bar and
  // the null string after it are not.
  p.setWidth(5);
  p << a << '|' << QNTstr() << '|';
  EXPECT_STREQ("   ab||", out);
}

TEST(QNTstr, Comparisons) {
  const QNTstr null;
  // comparePrefix and compareSuffix look at no more characters than the shorter string has, so
  // "abc" and "abcdef" match in either order. compareStart and compareEnd want the whole argument
  // at that end of the text: "abcdef" starts with "abc" and gives 0, while "abc" against "abcdef"
  // gives a negative value.
  const struct {
    const char* a;
    const char* b;
    bool cs;
    int sign;    // compare
    int prefix;  // comparePrefix == 0
    int start;   // compareStart result sign
    int suffix;  // compareSuffix == 0
    int end;     // compareEnd result sign
  } cases[] = {
      {"abc", "abc", true, 0, 1, 0, 1, 0},       {"abc", "ABC", true, 1, 0, 1, 0, 1},
      {"abc", "ABC", false, 0, 1, 0, 1, 0},      {"abcdef", "abc", true, 1, 1, 0, 0, 1},
      {"abc", "abcdef", true, -1, 1, -1, 0, -1}, {"xyzdef", "def", true, 1, 0, 1, 1, 0},
      {"def", "xyzdef", true, -1, 0, -1, 1, -1},
  };
  // The table gives the direction of a difference and not its size, so results are reduced to -1,
  // 0 or 1.
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const QNTstr a(c.a);
    const QNTstr b(c.b);
    EXPECT_EQ(c.sign, sign(a.compare(b, c.cs)));
    EXPECT_EQ(c.prefix == 1, a.comparePrefix(b, c.cs) == 0);
    EXPECT_EQ(c.start, sign(a.compareStart(b, c.cs)));
    EXPECT_EQ(c.suffix == 1, a.compareSuffix(b, c.cs) == 0);
    EXPECT_EQ(c.end, sign(a.compareEnd(b, c.cs)));
    EXPECT_EQ(c.sign == 0, a.equals(b, c.cs));
  }
  const QNTstr abc("abc");
  // The third argument limits the comparison to the first two characters, which are the same in
  // both.
  EXPECT_EQ(0, abc.compare(QNTstr("abd"), true, 2));
  // The null string sorts before a text and equals itself. As a prefix it leaves nothing to
  // compare and gives 0, but compareStart and compareEnd give 1 for it.
  EXPECT_EQ(-1, null.compare(abc));
  EXPECT_EQ(1, abc.compare(null));
  EXPECT_EQ(0, null.compare(null));
  EXPECT_EQ(0, abc.comparePrefix(null));
  EXPECT_EQ(-1, null.compareStart(abc));
  EXPECT_EQ(1, abc.compareStart(null));
  EXPECT_EQ(1, abc.compareEnd(null));
  EXPECT_TRUE(abc == QNTstr("abc"));
  EXPECT_FALSE(abc == QNTstr("abd"));
  EXPECT_FALSE(abc == null);
  EXPECT_FALSE(abc.equals(QNTstr("ABD"), false));
}

TEST(QNTstr, Search) {
  const QNTstr s("abcabc");
  // Each call is wrapped so that it runs inside the loop, next to the description of its row. A
  // negative start counts from the end: -3 in six characters is index 3, from where the next c is
  // at 5, while -7 is still negative afterwards and finds nothing. Searching backwards, the start
  // is the last index where a match may begin, so "bc" from 3 is found at 1 and not at 4.
  const struct {
    std::function<int()> run;
    int expected;
    const char* what;
  } cases[] = {
      {[&] { return s.find(QNTstr("c"), -3, false); }, 5, "find c forwards from -3"},
      {[&] { return s.find(QNTstr("bc"), 0, false); }, 1, "find bc"},
      {[&] { return s.find(QNTstr("bc"), 2, false); }, 4, "find bc from 2"},
      {[&] { return s.find(QNTstr("bc"), -1, true); }, 4, "find bc backwards from the end"},
      {[&] { return s.find(QNTstr("bc"), 3, true); }, 1, "find bc backwards from 3"},
      {[&] { return s.find(QNTstr("abcabcx"), 0, false); }, -1, "longer than the text"},
      {[&] { return s.find(QNTstr(), 0, false); }, -1, "null needle"},
      {[&] { return s.find(QNTstr("a"), 6, false); }, -1, "from out of range"},
      {[&] { return s.find(QNTstr("a"), -7, false); }, -1, "from still negative"},
      {[&] { return QNTstr().find(QNTstr("a"), 0, false); }, -1, "null string"},
      {[&] { return s.findNoCase(QNTstr("CA"), 0, false); }, 2, "no case"},
      {[&] { return s.findChar('b', 2, false); }, 4, "char forwards"},
      {[&] { return s.findChar('b', 3, true); }, 1, "char backwards"},
      {[&] { return s.findChar(0, 0, false); }, -1, "NUL char"},
      {[&] { return s.findChar(200, 0, false); }, -1, "char above 127"},
      {[&] { return s.findAnyOf(QNTstr("xc"), 0, false); }, 2, "any of"},
      {[&] { return s.findAnyOf(QNTstr("xa"), -1, true); }, 3, "any of backwards"},
      {[&] { return s.findNotOf(QNTstr("ab"), 0, false); }, 2, "not of"},
      {[&] { return s.findNotOf(QNTstr("bc"), -1, true); }, 3, "not of backwards"},
      {[&] { return s.findNotOf(QNTstr("abc"), 0, false); }, -1, "all of the set"},
      {[&] { return s.findAnyOf(QNTstr(), 0, false); }, -1, "null set"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.run()) << c.what;
}

TEST(QNTstr, Extraction) {
  const QNTstr s("hello");
  // sub() includes both ends, so -4 to -2 in "hello" means 1 to 3. It gives the null string for a
  // range that is reversed or runs past the end, whereas left() is content with what there is.
  // tail() takes a start index, but left() a number of characters, counted from the end when
  // negative.
  const struct {
    QNTstr result;
    const char* expected;  // null: the null string
    const char* what;
  } cases[] = {
      {s.tail(2), "llo", "tail"},
      {s.tail(-2), "lo", "tail negative"},
      {s.tail(5), nullptr, "tail at the end"},
      {QNTstr("ab\0cd", 5).tail(0), "ab", "tail stops at NUL"},
      {s.sub(1, 3), "ell", "sub"},
      {s.sub(-4, -2), "ell", "sub negative"},
      {s.sub(3, 1), nullptr, "sub reversed"},
      {s.sub(1, 5), nullptr, "sub past the end"},
      {s.left(2), "he", "left"},
      {s.left(-2), "lo", "left negative"},
      {s.left(9), "hello", "left longer"},
      {s.left(-9), "hello", "left negative longer"},
      {s.left(0), nullptr, "left 0"},
      {QNTstr("a/b/c").afterLast('/'), "c", "after last"},
      {QNTstr("a/b/").afterLast('/'), nullptr, "after last at the end"},
      {s.afterLast('/'), nullptr, "after last absent"},
      {QNTstr("a/b/c").beforeFirst('/'), "a", "before first"},
      {QNTstr("/b").beforeFirst('/'), nullptr, "before first at the start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectText(c.expected, c.result);
  }
  QNTstr e("hello");
  // extract() returns the range, both ends included, and closes the gap in the string itself.
  EXPECT_EQ("ell", text(e.extract(1, 3)));
  EXPECT_EQ("ho", text(e));
}

// An operation that takes part of a string and may remove it: result and what is left.
struct SplitCase {
  const char* input;
  bool remove;
  const char* result;  // null: the null string
  const char* left;    // null: the null string
};

// Checks the part returned and the string left behind, since the operation may change the string
// it is given. The string is built anew for each case, so cases do not affect one another.
void expectSplit(const SplitCase& c, const std::function<QNTstr(QNTstr&, bool)>& op) {
  SCOPED_TRACE(std::string(c.input) + (c.remove ? " removing" : ""));
  QNTstr s(c.input);
  const QNTstr r = op(s, c.remove);
  expectText(c.result, r);
  expectText(c.left, s);
}

TEST(QNTstr, Token) {
  // Separators in front are skipped. With removal the separator behind the token stays: ",,ab,cd"
  // leaves ",cd", and the next call would skip that comma. A text of nothing but separators
  // becomes null even when no removal is asked for.
  const SplitCase cases[] = {
      {",,ab,cd", false, "ab", ",,ab,cd"}, {",,ab,cd", true, "ab", ",cd"},
      {"ab", true, "ab", nullptr},         {",,,", false, nullptr, nullptr},
      {"", true, nullptr, nullptr},
  };
  for (const auto& c : cases)
    expectSplit(c, [](QNTstr& s, bool remove) { return s.token(QNTstr(","), remove); });
  // Without separators the whole text is one token.
  QNTstr s("a,b");
  EXPECT_EQ("a,b", text(s.token(QNTstr(), true)));
}

TEST(QNTstr, NextWord) {
  // Spaces and tabs in front are skipped, and quotes keep blanks inside a word but are not part of
  // it. A missing closing quote lets the word run to the end. An empty pair of quotes gives the
  // null string although text follows, so a null result does not mean that the input is used up. A
  // text of blanks becomes null even without removal.
  const SplitCase cases[] = {
      {"  one two", false, "one", "  one two"}, {"  one two", true, "one", " two"},
      {" \"a b\" c", true, "a b", " c"},        {"\"open end", true, "open end", nullptr},
      {"\"\" x", true, nullptr, " x"},          {" \t ", false, nullptr, nullptr},
      {"last", true, "last", nullptr},
  };
  for (const auto& c : cases)
    expectSplit(c, [](QNTstr& s, bool remove) { return s.nextWord(remove); });
}

TEST(QNTstr, SplitAt) {
  // Unlike token(), this does not skip a separator in front: "=value" has an empty first part.
  // With removal the separator goes too, so "key=value" leaves "value". Without a separator the
  // whole text is the first part.
  const SplitCase cases[] = {
      {"key=value", false, "key", "key=value"}, {"key=value", true, "key", "value"},
      {"=value", true, nullptr, "value"},       {"=value", false, nullptr, "=value"},
      {"plain", true, "plain", nullptr},        {"plain", false, "plain", "plain"},
  };
  for (const auto& c : cases)
    expectSplit(c, [](QNTstr& s, bool remove) { return s.splitAt(QNTstr("=:"), remove); });
}

// An edit applied to a copy of the input, and the text it leaves (null: the null string).
struct EditCase {
  const char* input;
  std::function<void(QNTstr&)> edit;
  const char* expected;
  const char* what;
};

void runEdits(const EditCase* begin, const EditCase* end) {
  for (const EditCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    QNTstr s(c->input);
    // The second string shares the block before the edit runs, so each edit of a non-null text has
    // to make its own copy first.
    const QNTstr original = s;
    c->edit(s);
    expectText(c->expected, s);
    EXPECT_EQ(c->input, text(original));  // a shared block is never edited in place
  }
}

// Ranges and positions outside the text are ignored and not cut to fit: erasing 1 to 5 of "hello"
// changes nothing. Inserting at the length itself is allowed and appends, and a null string takes
// inserted characters whatever position is given. setCharAt ignores both 0 and values above 255.
TEST(QNTstr, Editing) {
  // In the rows that append, insert or replace a string by itself, the argument is the very string
  // being changed, so its old text must be read before it is overwritten. trimRun removes the run
  // that starts at the given index, going forwards from 2 or backwards from 3 over the same two
  // spaces.
  const EditCase cases[] = {
      {"ab", [](QNTstr& s) { s += QNTstr("cd"); }, "abcd", "append"},
      {"ab", [](QNTstr& s) { s += s; }, "abab", "append itself"},
      {"ab", [](QNTstr& s) { s += '\0'; }, "ab", "append NUL char"},
      {"ab", [](QNTstr& s) { s.appendChars('-', 3); }, "ab---", "append chars"},
      {"ab", [](QNTstr& s) { s.appendChars('-', 0); }, "ab", "append no chars"},
      {"ab", [](QNTstr& s) { s.appendChars('\xE4', 1); }, "ab\xE4", "append a Latin-1 char"},
      {"ac", [](QNTstr& s) { s.insert(1, QNTstr("b")); }, "abc", "insert"},
      {"ac", [](QNTstr& s) { s.insert(2, QNTstr("d")); }, "acd", "insert at the end"},
      {"ac", [](QNTstr& s) { s.insert(3, QNTstr("d")); }, "ac", "insert beyond"},
      {"ac", [](QNTstr& s) { s.insert(-1, QNTstr("b")); }, "abc", "insert negative"},
      {"abc", [](QNTstr& s) { s.insert(1, s); }, "aabcbc", "insert itself"},
      {"", [](QNTstr& s) { s.insertChars(5, 'z', 2); }, "zz", "insert chars into null"},
      {"ad", [](QNTstr& s) { s.insertChars(1, 'x', 2); }, "axxd", "insert chars"},
      {"hello", [](QNTstr& s) { s.erase(1, 3); }, "ho", "erase"},
      {"hello", [](QNTstr& s) { s.erase(-2, -1); }, "hel", "erase negative"},
      {"hello", [](QNTstr& s) { s.erase(1, 5); }, "hello", "erase beyond"},
      {"hello", [](QNTstr& s) { s.erase(3, 1); }, "hello", "erase reversed"},
      {"hello", [](QNTstr& s) { s.erase(0, 4); }, nullptr, "erase all"},
      {"hello", [](QNTstr& s) { s.replace(1, 3, QNTstr("ipp")); }, "hippo", "replace"},
      {"hello", [](QNTstr& s) { s.replace(0, 4, QNTstr()); }, nullptr, "replace all by null"},
      {"hello", [](QNTstr& s) { s.replace(1, 9, QNTstr("x")); }, "hello", "replace invalid"},
      {"abc", [](QNTstr& s) { s.replace(1, 1, s); }, "aabcc", "replace by itself"},
      {"abc", [](QNTstr& s) { s.setCharAt(-1, 'x'); }, "abx", "set char"},
      {"abc", [](QNTstr& s) { s.setCharAt(1, 0); }, "abc", "set NUL"},
      {"abc", [](QNTstr& s) { s.setCharAt(1, 256); }, "abc", "set above 255"},
      {"xxabcxx", [](QNTstr& s) { s.trim(QNTstr("x")); }, "abc", "trim"},
      {"xxxx", [](QNTstr& s) { s.trim(QNTstr("x")); }, nullptr, "trim all"},
      {"ab  cd", [](QNTstr& s) { s.trimRun(2, QNTstr(" "), false); }, "abcd", "trim run"},
      {"ab  cd", [](QNTstr& s) { s.trimRun(3, QNTstr(" "), true); }, "abcd", "trim run backwards"},
      {"a1b2", [](QNTstr& s) { s.filter(QNTstr("0123456789"), 0, true); }, "ab", "filter removes"},
      {"a1b2", [](QNTstr& s) { s.replaceNoneOf(QNTstr("0123456789"), '_'); }, "_1_2",
       "replace none of"},
      {"a1b2", [](QNTstr& s) { s.replaceAnyOf(QNTstr("0123456789"), '#'); }, "a#b#",
       "replace any of"},
      {"a1b2", [](QNTstr& s) { s.filter(QNTstr(), 0, true); }, "a1b2", "filter null set"},
      {"dir", [](QNTstr& s) { s.setTrailingSlash(true); }, "dir/", "slash on"},
      {"dir/", [](QNTstr& s) { s.setTrailingSlash(true); }, "dir/", "slash kept"},
      {"dir/", [](QNTstr& s) { s.setTrailingSlash(false); }, "dir", "slash off"},
      {"abc", [](QNTstr& s) { s.reverse(); }, "cba", "reverse"},
      {"aBc1", [](QNTstr& s) { s.toUpper(); }, "ABC1", "upper"},
      {"aBc1", [](QNTstr& s) { s.toLower(); }, "abc1", "lower"},
  };
  // The end pointer lies one past the last row, as the loop in runEdits expects.
  runEdits(std::begin(cases), std::end(cases));
}

TEST(QNTstr, Chop) {
  // A NUL argument removes the last character whatever it is; another one removes it if it
  // matches. The result is 0 both when nothing matched and when the only character was removed, so
  // the text left over has to tell these two apart.
  const struct {
    const char* input;
    char c;
    int result;
    const char* left;  // null: the null string
  } cases[] = {{"a", '\0', 0, nullptr}, {"ab", 'b', 1, "a"},    {"ab", 'x', 0, "ab"},
               {"ab", '\0', 1, "a"},    {"b", 'b', 0, nullptr}, {"", 'b', 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " chop " + c.c);
    QNTstr s(c.input);
    EXPECT_EQ(c.result, s.chop(c.c));
    expectText(c.left, s);
  }
}

TEST(QNTstr, Fit) {
  // A positive width keeps the end of the text and a negative one its start: 6 with "..." gives
  // "...fgh", and -6 gives "abc...". Padding goes to the matching side, and a fill of 0 means
  // none.
  const struct {
    // A digit in front of the marker says how many kept characters stand before it. "2..." at
    // width 6 keeps three, two before and one behind: "ab...h". A digit larger than that is cut
    // down, so "9.." gives "abcd..", the same as R. Without a marker a long text is not shortened.
    const char* input;
    int width;
    char fill;
    const char* marker;
    const char* expected;  // null: the null string
  } cases[] = {
      {"abcdefgh", 6, 0, "...", "...fgh"},     {"abcdefgh", -6, 0, "...", "abc..."},
      {"abcdefgh", 6, 0, "2...", "ab...h"},    {"abcdefgh", 6, 0, "R..", "abcd.."},
      {"abcdefgh", 6, 0, nullptr, "abcdefgh"}, {"abcdefgh", 3, 0, "...", "..."},
      {"abcdefgh", 3, 0, "", "fgh"},           {"abcdefgh", 3, 0, "5", "abc"},
      {"abcdefgh", 6, 0, "9..", "abcd.."},     {"ab", -6, '.', nullptr, "ab...."},
      {"ab", 6, '.', nullptr, "....ab"},       {"ab", 6, 0, nullptr, "ab"},
      {"abcdef", 6, 0, "...", "abcdef"},       {"", 6, '.', nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // A null marker cannot be appended to a std::string, so a word stands in for it.
    SCOPED_TRACE(std::string(c.input) + " " + std::to_string(c.width) + " " +
                 (c.marker ? c.marker : "(none)"));
    const QNTstr r = QNTstr(c.input).fit(c.width, c.fill, c.marker);
    expectText(c.expected, r);
  }
}

TEST(QNTstr, GroupDigits) {
  // The last digits become the decimals, and groups of three are counted leftwards from the point:
  // "123456789" with 2 gives "1,234,567.89". A number too short for its decimals gets zeros in
  // front, so "5" becomes "0.05". A NUL separator turns grouping off, and a minus sign is not
  // counted as a digit.
  const struct {
    const char* input;
    char separator;
    int decimals;
    char point;
    const char* expected;
  } cases[] = {
      {"5", ',', 2, '.', "0.05"},
      {"1234567", ',', 0, '.', "1,234,567"},
      {"123456789", ',', 2, '.', "1,234,567.89"},
      {"123", ',', 0, '.', "123"},
      {"1234", '\0', 2, ',', "12,34"},
      {"-1234567", '\'', 0, '.', "-1'234'567"},
      {"12", ',', 2, '.', "0.12"},
      {"123456", '.', 3, ',', "123,456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    QNTstr s(c.input);
    // The return value is the new length, including separators and point.
    EXPECT_EQ(static_cast<int>(std::strlen(c.expected)),
              s.groupDigits(c.separator, c.decimals, c.point));
    EXPECT_EQ(c.expected, text(s));
  }
  QNTstr null;
  EXPECT_EQ(0, null.groupDigits(',', 2, '.'));
}

// An item is stored as its length, a dot and its text. Because the reader goes by the length, the
// text may itself contain dots, as in "3.x.y", and a null string is stored as "0.".
TEST(QNTstr, CountedItems) {
  QNTstr s;
  s.appendCounted(QNTstr("abc"));
  s.appendCounted(QNTstr());
  s.appendCounted(QNTstr("x.y"));
  EXPECT_EQ("3.abc0.3.x.y", text(s));
  // A missing number counts as 0. If the text is shorter than its number says, the call still
  // returns 0 and hands out what there is, but leaves the input as it was, so "5.ab" stays whole.
  // The negative results stand for an empty input, a character that is no digit and a missing dot.
  const struct {
    const char* input;
    int result;
    const char* out;   // null: the null string
    const char* left;  // null: the null string
  } cases[] = {
      {"3.abc0.", 0, "abc", "0."},   {"0.rest", 0, nullptr, "rest"},
      {".rest", 0, nullptr, "rest"}, {"5.ab", 0, "ab", "5.ab"},
      {"3.abc", 0, "abc", nullptr},  {"1x.a", -2, "unchanged", "1x.a"},
      {"12", -3, "unchanged", "12"}, {"", -1, "unchanged", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    QNTstr in(c.input);
    // The start text shows that a failed call leaves the output alone.
    QNTstr out("unchanged");
    EXPECT_EQ(c.result, in.takeCounted(out));
    expectText(c.out, out);
    expectText(c.left, in);
  }
}

}  // namespace
