// The tokenizer's reads and the random strings.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/text/QNTrandastr.h"
#include "QNFTlib/text/QNTtokenizer.h"

namespace {

std::string str(const QNTastrc& s) { return s.text(); }

// A run of separators counts as one, so the two commas yield no empty token. Tokens are numbered
// from 1 and a failed read does not advance the number: the fourth read fails and both numbers
// stay at 4.
TEST(Tokenizer, StringsWithSeparatorsAndTheFailureProtocol) {
  QNTtokenizer t("a, b,,c", " ,");
  QNTastr s;
  for (const char* want : {"a", "b", "c"}) {
    ASSERT_TRUE(t.nextString(s));
    EXPECT_EQ(str(s), want);
  }
  EXPECT_FALSE(t.nextString(s));
  EXPECT_EQ(t.failedToken(), 4);
  EXPECT_EQ(t.tokenNumber(), 4);
}

TEST(Tokenizer, AFailedReadFailsEveryLaterRead) {
  QNTtokenizer t("12 x34 56");
  int64_t v = 0;
  ASSERT_TRUE(t.nextInt64(&v, 10));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(t.nextInt64(&v, 10));
  EXPECT_EQ(t.failedToken(), 2);
  // The position stays at the start of the token that failed, so it can be read again in another
  // way.
  EXPECT_STREQ(t.position(), "x34 56");
  QNTastr s;
  EXPECT_FALSE(t.nextString(s));
  EXPECT_EQ(t.failedToken(), 2);
  // Restarting a tokenizer at its own position clears the failure without moving, and the string
  // read then gets x34.
  t.restartAt(t);
  ASSERT_TRUE(t.nextString(s));
  EXPECT_EQ(str(s), "x34");
}

// Inside quotes the separators belong to the token, and a token without quotes is still accepted.
// An empty pair of quotes is a successful read of an empty string, while a quote that is never
// closed is a failure.
TEST(Tokenizer, QuotedStrings) {
  QNTtokenizer t("\"a b\" c \"\" \"open");
  QNTastr s;
  ASSERT_TRUE(t.nextString(s, '"'));
  EXPECT_EQ(str(s), "a b");
  ASSERT_TRUE(t.nextString(s, '"'));
  EXPECT_EQ(str(s), "c");
  ASSERT_TRUE(t.nextString(s, '"'));
  EXPECT_EQ(str(s), "");
  EXPECT_FALSE(t.nextString(s, '"'));
  EXPECT_EQ(t.failedToken(), 4);
}

// A number must be followed by an end that its read accepts. The int32 read stops at the given
// separator, so 7,8 gives 7; the int64 read refuses that comma but accepts a tab that is not in
// the separators, as the double read does.
TEST(Tokenizer, NumberReadsTable) {
  struct {
    const char* text;
    const char* separators;
    char kind;  // 'u' uint32, 'i' int32, 'r' int64 in 0..31, 'L' int64, 'd' double
    bool ok;
    double value;
  } cases[] = {
      {"-1", " ", 'u', false, 0},
      {"4294967295", " ", 'u', true, 4294967295.0},
      {"4294967296", " ", 'u', false, 0},
      {"2147483648", " ", 'i', false, 0},
      {"-2147483648", " ", 'i', true, -2147483648.0},
      {"7,8", ",", 'i', true, 7},
      {"7,8", ",", 'L', false, 0},
      {"7\t8", ",", 'L', true, 7},
      {"7;", ",", 'i', false, 0},
      {"3.5 x", " ", 'd', true, 3.5},
      {"3.5x", " ", 'd', false, 0},
      {"1e3\t", " ", 'd', true, 1000},
      {"0x1f", " ", 'r', true, 31},
      {"32", " ", 'r', false, 0},
      {"-1", " ", 'r', false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " as " + k.kind);
    QNTtokenizer t(k.text, k.separators);
    double got = 0;
    bool ok = false;
    if (k.kind == 'u') {
      uint32_t v = 0;
      ok = t.nextUint32(&v, 10);
      got = v;
    } else if (k.kind == 'i') {
      long v = 0;
      ok = t.nextInt32(&v, 10);
      got = static_cast<double>(v);
    } else if (k.kind == 'r') {
      int64_t v = 0;
      // Radix 0 lets the prefix choose the base, so 0x1f is read as 31, which is still inside the
      // inclusive range; 32 is not.
      ok = t.nextInt64InRange(&v, 0, 0, 31);
      got = static_cast<double>(v);
    } else if (k.kind == 'L') {
      int64_t v = 0;
      ok = t.nextInt64(&v, 10);
      got = static_cast<double>(v);
    } else {
      ok = t.nextDouble(&got);
    }
    EXPECT_EQ(ok, k.ok);
    if (k.ok) {
      EXPECT_EQ(got, k.value);
    }
    // A failed token number of 0 means that no read has failed.
    EXPECT_EQ(t.failedToken(), k.ok ? 0 : 1);
  }
}

// A line ends at LF or CR LF, and a CR alone stays in the text. The empty rest after the last LF
// is read as a line too, so three reads move the token number from 1 to 4.
TEST(Tokenizer, Lines) {
  QNTtokenizer t("one\r\ntwo\n");
  EXPECT_EQ(str(t.nextLine()), "one");
  EXPECT_EQ(str(t.nextLine()), "two");
  EXPECT_EQ(str(t.nextLine()), "");
  EXPECT_EQ(t.tokenNumber(), 4);
  QNTtokenizer cr("a\rb");
  EXPECT_EQ(str(cr.nextLine()), "a\rb");
}

TEST(Tokenizer, SeparatorsAndContinuation) {
  // With null separators the space still separates, as the token a;b shows.
  QNTtokenizer t("a;b c", nullptr);
  EXPECT_TRUE(t.isSeparator(' '));
  EXPECT_FALSE(t.isSeparator(0));
  QNTastr s;
  ASSERT_TRUE(t.nextString(s));
  EXPECT_EQ(str(s), "a;b");
  // Takes over where t stands, so its first token is c and not a;b.
  QNTtokenizer rest(t, "");
  ASSERT_TRUE(rest.nextString(s));
  EXPECT_EQ(str(s), "c");
  EXPECT_EQ(rest.skipSeparators(), nullptr);
  t.setSeparators(";");
  t.restart("x;y");
  ASSERT_TRUE(t.nextString(s));
  EXPECT_EQ(str(s), "x");
  QNTtokenizer empty("");
  EXPECT_EQ(empty.skipSeparators(), nullptr);
}

// With radix 0 the prefix decides: 0x and $ mean 16, a leading 0 means 8, so 017 is 15. On
// overflow the end points at the digit that no longer fits, index 18 of 19 digits. The colon comes
// right after 9 in ASCII and must not pass as a hexadecimal digit; an 0x without digits is read as
// the 0 alone.
TEST(Tokenizer, ParseInt64Table) {
  struct {
    const char* text;
    int radix;
    int result;
    int64_t value;
    int endAt;
  } cases[] = {
      {"0x1f", 0, 0, 31, 4},
      {"017", 0, 0, 15, 3},
      {"$ff", 0, 0, 255, 3},
      {"0", 0, 0, 0, 1},
      {"-8", 0, 0, -8, 2},
      {" ", 0, -3, 0, 0},
      {"", 10, -3, 0, 0},
      {"9223372036854775807", 0, 0, INT64_MAX, 19},
      {"-9223372036854775807", 0, 0, -INT64_MAX, 20},
      {"9223372036854775808", 0, -2, 0, 18},
      {"1:", 16, 0, 1, 1},
      {"ff", 16, 0, 255, 2},
      {"FFz", 16, 0, 255, 2},
      {"12a", 10, 0, 12, 2},
      {"z", 10, -3, 0, 0},
      {"101", 2, 0, 5, 3},
      {"0x", 16, 0, 0, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    int64_t v = 0;
    const char* end = nullptr;
    EXPECT_EQ(QNTtokenizer::parseInt64(k.text, &v, &end, k.radix), k.result);
    if (k.result == 0) {
      EXPECT_EQ(v, k.value);
    }
    // The end is set on failure as well, so it is checked for every row.
    EXPECT_EQ(end - k.text, k.endAt);
  }
  int64_t v;
  const char* end;
  // A null text or null end pointer gives -1, distinct from the -3 for a text without digits.
  EXPECT_EQ(QNTtokenizer::parseInt64(nullptr, &v, &end, 10), -1);
  EXPECT_EQ(QNTtokenizer::parseInt64("1", &v, nullptr, 10), -1);
}

// Draws come from a script, so the order of the calls of random can be checked.
class ScriptedRandom : public QNTrandastr {
 public:
  // Logs the bounds before it draws and falls back to lo when the script runs out. Scripted values
  // are not checked against the bounds.
  int random(int lo, int hi) override {
    calls.push_back(std::to_string(lo) + "," + std::to_string(hi));
    int v = lo;
    if (!script.empty()) {
      v = script.front();
      script.pop_front();
    }
    return v;
  }
  std::deque<int> script;
  std::vector<std::string> calls;
};

// The first draw picks the set the word starts with, and the sets then alternate. Each letter
// takes an index and a case draw: 1 starts with consonants, 0 and 1 give B, 4 and 0 give u, 2 and
// 1 give D.
TEST(Randastr, PronounceableDrawsSetThenLetterAndCase) {
  ScriptedRandom r;
  r.script = {1, 0, 1, 4, 0, 2, 1};
  EXPECT_EQ(str(r.pronounceable(3, true)), "BuD");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"0,2", "0,20", "0,2", "0,5", "0,2", "0,20", "0,2"}));
}

TEST(Randastr, WordsAlternateVowelsAndConsonants) {
  QNTrandastr r;
  for (int i = 0; i < 50; ++i) {
    const std::string w = str(r.word(6, 6));
    ASSERT_EQ(w.size(), 6u);
    const bool startsVowel = std::string("aeiou").find(w[0]) != std::string::npos;
    for (size_t j = 0; j < w.size(); ++j) {
      const bool vowel = std::string("aeiou").find(w[j]) != std::string::npos;
      // Letters at even positions must be of the same kind as the first, those at odd positions of
      // the other.
      EXPECT_EQ(vowel, startsVowel == (j % 2 == 0)) << w;
    }
  }
  const std::string d = str(r.digits(4));
  EXPECT_EQ(d.size(), 4u);
  EXPECT_EQ(d.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(str(r.digits(0)), "");
  EXPECT_EQ(str(r.specials(-1)), "");
}

TEST(Randastr, CharsetGroups) {
  QNTrandastr r;
  r.setCharset(2);
  // Groups are appended and not merged, so asking twice doubles the letters.
  r.setCharset(2);
  EXPECT_EQ(str(r.charset()), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  QNTrandastr all;
  all.setCharset(128);
  EXPECT_EQ(all.charset().length(), 10 + 26 + 26 + 32 + 1);
  QNTrandastr high;
  high.setCharset(32 | 64);
  // Š Œ Ž Ÿ, À to Ö, Ø to Þ and their lower-case partners.
  EXPECT_EQ(high.charset().length(), 2 * (4 + 23 + 7));
  // Zero empties the set instead of adding to it.
  high.setCharset(0);
  EXPECT_FALSE(high.usesCharset());
  ScriptedRandom drawn;
  drawn.setCharset(1);
  drawn.script = {3, 9};
  EXPECT_EQ(str(drawn.word(2, 2)), "39");
  // The first value is now the length, 3, and the others index the digits. The earlier word of
  // fixed length made no length draw, so this draw is calls[2]; its bounds 1,5 show that the upper
  // one is exclusive.
  drawn.script = {3, 1, 2, 3};
  EXPECT_EQ(str(drawn.word(1, 4)), "123");
  EXPECT_EQ(drawn.calls[2], "1,5");
}

TEST(Randastr, Specials) {
  ScriptedRandom r;
  // 18 is the last valid index, as the upper bound 19 is excluded.
  r.script = {0, 7, 18};
  EXPECT_EQ(str(r.specials(3)), ":\xA7-");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"0,19", "0,19", "0,19"}));
}

}  // namespace
