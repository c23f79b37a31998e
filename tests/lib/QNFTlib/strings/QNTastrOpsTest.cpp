/*
 * Pins down the exact results of comparing, searching, number conversion, substring, path and
 * character-set functions on the string classes QNTastrc and QNTastr. The tests share no state
 * apart from the helper that turns a result into a std::string, so they can run in any order.
 * Table-driven tests name the current case with SCOPED_TRACE, so a failure shows which row broke.
 * Two tests take their expected text from a python3 process and need that interpreter to be
 * installed. The random generators have fixed seeds, which makes a failing value reproducible.
 */
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"
#include "support/UnitRoot.h"

namespace {

// Builds the copy from length() instead of stopping at the first NUL, so a wrong length makes a
// comparison fail even when the characters are right.
std::string str(const QNTastrc& s) {
  return std::string(s.text(), static_cast<size_t>(s.length()));
}

// The result must be exactly -1, 0 or 1, not just have the right sign. Without case, \xC4 sorts
// among the A words, after "Apfel" but before "Birne", which plain byte order would not give.
TEST(QNTastrOps, Compare) {
  // One literal below is split after \xDF because a hex escape swallows every hex digit that
  // follows, and the next letter, e, is one.
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive;
    int result;
  } cases[] = {
      {"abc", "abd", true, -1},
      {"abc", "ab", true, 1},
      {"abc", "ABC", false, 0},
      {"abc", "ABC", true, 1},
      {"Zebra", "apple", true, -1},
      {"\xC4rger", "Apfel", false, 1},
      {"\xC4rger", "Birne", false, -1},
      {"", "", true, 0},
      {"", "a", true, -1},
      {"stra\xDF"
       "e",
       "strasse", true, 1},
      {"\xE9t\xE9", "\xC9T\xC9", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(QNTastrc(c.a).compare(c.b, c.caseSensitive), c.result);
  }
}

TEST(QNTastrOps, ComparePrefixSuffixAndDifference) {
  const QNTastrc s("Hello world");
  // Only the first three characters count here; with four, 'l' against 'p' decides and gives -1.
  EXPECT_EQ(s.compareN("Help", 3), 0);
  EXPECT_EQ(s.compareN("Help", 4), -1);
  EXPECT_EQ(s.compareN("x", 0), 0);
  EXPECT_EQ(s.comparePrefix("Hell"), 0);
  EXPECT_EQ(s.comparePrefix("hell", false), 0);
  EXPECT_EQ(s.comparePrefix("hell", true), -1);
  EXPECT_EQ(s.comparePrefix("Hello world!"), -1);
  // An empty prefix equals only an empty string, so a non-empty one compares greater. This differs
  // from endsWith(""), which is true.
  EXPECT_EQ(s.comparePrefix(""), 1);
  EXPECT_EQ(QNTastrc("").comparePrefix(""), 0);
  EXPECT_TRUE(s.endsWith("world"));
  EXPECT_TRUE(s.endsWith("WORLD", false));
  EXPECT_FALSE(s.endsWith("WORLD", true));
  EXPECT_TRUE(s.endsWith(""));
  EXPECT_FALSE(QNTastrc("ab").endsWith("xab"));
  EXPECT_EQ(s.firstDifference("Help"), 3);
  EXPECT_EQ(s.firstDifference("Hello world"), -1);
  EXPECT_EQ(s.firstDifference("x"), 0);
  // When one text is the start of the other, the difference lies where the shorter one ends, here
  // 5. The value -1 is kept for equal texts.
  EXPECT_EQ(s.firstDifference("Hello"), 5);
  EXPECT_TRUE(s.equals("Hello world"));
  EXPECT_FALSE(s == QNTastrc("Hello"));
}

// Only the directory parts are compared: "a/x" and "a/y" are equal although their names differ,
// and a path without a directory sorts before one that has one.
TEST(QNTastrOps, CompareDirectory) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"name", "dir/name", -1}, {"dir/name", "name", 1}, {"a/x", "b/y", -1}, {"b/x", "a/y", 1},
      {"a/x", "a/y", 0},        {"/x", "/y", 0},         {"x", "y", 0},      {"ab/x", "a/y", 1},
      {"a\\x", "b/y", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(QNTastrc(c.a).compareDirectory(c.b), c.result);
  }
}

TEST(QNTastrOps, Find) {
  const QNTastrc s("abcabcABC");
  EXPECT_EQ(s.find("bc"), 1);
  // The start index is the first position where a match may begin, so the match at 1 is skipped
  // and the one at 4 is found.
  EXPECT_EQ(s.find("bc", true, 2), 4);
  EXPECT_EQ(s.find("Bc", false, 5), 7);
  EXPECT_EQ(s.find("Bc", true, 0), -1);
  EXPECT_EQ(s.find(""), -1);
  EXPECT_EQ(s.find("a", true, -1), -1);
  EXPECT_EQ(s.find("ABCD"), -1);
  // Adding the pattern length to this start would overflow an int. A start beyond the end means no
  // match for find(), while findLast() in the next line falls back to the last position that fits.
  EXPECT_EQ(s.find("a", true, INT_MAX), -1);
  EXPECT_EQ(s.findLast("abc", true, INT_MAX), 3);
  EXPECT_EQ(QNTastrc("a\xE4x").find("\xC4X", false), 1);
  EXPECT_EQ(s.findLast("abc"), 3);
  EXPECT_EQ(s.findLast("abc", false), 6);
  // The start limits where a match may begin, not where it ends: the match at 3 is too late, so
  // the one at 0 is returned.
  EXPECT_EQ(s.findLast("abc", true, 2), 0);
  EXPECT_EQ(s.findLast("abc", true, 8), 3);  // does not fit there: from the last possible position
  EXPECT_EQ(s.findLast(""), -1);
  EXPECT_EQ(QNTastrc("ab").findLast("abc"), -1);
}

TEST(QNTastrOps, FindWord) {
  // The "on" inside "one" is passed over because a letter follows it. Blank, comma, full stop and
  // slash all end a word in these cases.
  EXPECT_EQ(QNTastrc("one on").findWord("on"), 4);
  EXPECT_EQ(QNTastrc("one,on.").findWord("on"), 4);
  EXPECT_EQ(QNTastrc("ones").findWord("on"), -1);
  EXPECT_EQ(QNTastrc("ON/off").findWord("on", false), 0);
  EXPECT_EQ(QNTastrc("ON/off").findWord("on", true), -1);
  EXPECT_EQ(QNTastrc("a").findWord("ab"), -1);
}

TEST(QNTastrOps, SetSearches) {
  const QNTastrc path("a/b/c");
  EXPECT_EQ(path.findLastOf("/"), 3);
  EXPECT_EQ(path.findLastOf("/", 2), 1);
  // A start equal to the length finds nothing; it is not pulled back to the last character as
  // findLast() does.
  EXPECT_EQ(path.findLastOf("/", 5), -1);
  EXPECT_EQ(path.findFirstOf("/"), 1);
  EXPECT_EQ(path.findFirstOf("/", 2), 3);
  EXPECT_EQ(path.findFirstOf(""), -1);
  EXPECT_EQ(path.findFirstOf("/", 5), -1);
  EXPECT_EQ(QNTastrc("  x ").findFirstNotOf(" "), 2);
  EXPECT_EQ(QNTastrc("  x ").findLastNotOf(" "), 2);
  EXPECT_EQ(QNTastrc("   ").findLastNotOf(" "), -1);
  EXPECT_EQ(QNTastrc("").findLastOf("/"), -1);
}

TEST(QNTastrOps, Classification) {
  // The three flags are independent: the first is hit by the tab, the second by the blank, the
  // third by byte 0x80. A tab does not count as a blank.
  EXPECT_TRUE(QNTastrc("a\tb").containsAny(true, false, false));
  EXPECT_FALSE(QNTastrc("a\tb").containsAny(false, true, true));
  EXPECT_TRUE(QNTastrc("a b").containsAny(false, true, false));
  EXPECT_TRUE(QNTastrc("a\x80").containsAny(false, false, true));
  EXPECT_TRUE(QNTastrc("\xEF\xBB\xBFx").hasUtf8Bom());
  EXPECT_FALSE(QNTastrc("\xEF\xBB").hasUtf8Bom());
  EXPECT_TRUE(QNTastrc("aB").hasMixedCase());
  // The capital umlaut byte does not count as an upper-case letter here.
  EXPECT_FALSE(QNTastrc("ab\xC4").hasMixedCase());
}

TEST(QNTastrOps, ToInt64) {
  struct Case {
    const char* text;
    // The magnitude must lie in 2 to 16. A negative radix switches prefixes off, so "0x10" with
    // -16 stops at the x.
    int radix;
    // 0 means the whole text was read, and a positive number is the index of the first unread
    // character: "-12xyz" gives 3. Without any digit it is -1, with a bad radix -2.
    int result;
    // Letters a to f are digits even in radix 10, so "1A" is 1 * 10 + 10 = 20. Values above
    // INT64_MAX wrap as 64-bit patterns, which makes 18446744073709551615 read as -1.
    int64_t value;
  } cases[] = {
      {"0x1F", 10, 0, 31},
      {"-12xyz", 10, 3, -12},
      {"-12abc", 10, 0, -13122},
      {"$", 10, -1, 0},
      {"%101", 10, 0, 5},
      {"o17", 10, 0, 15},
      {"12", 17, -2, 0},
      {"101", -2, 0, 5},
      {"", 10, -1, 0},
      {"-", 10, -1, 0},
      {"+7", 10, 0, 7},
      {"#99", 16, 0, 99},
      {"$ff", 10, 0, 255},
      {"0x", 10, 1, 0},
      {"x1", 10, -1, 0},
      {"12", 1, -2, 0},
      {"ff", 16, 0, 255},
      {"1A", 10, 0, 20},
      {"12 ", 10, 2, 12},
      {"0x10", -16, 1, 0},
      {"9223372036854775807", 10, 0, INT64_MAX},
      {"-9223372036854775808", 10, 0, INT64_MIN},
      {"18446744073709551615", 10, 0, -1},
      {"0xFFFFFFFFFFFFFFFF", 10, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
    int64_t value = 0;
    EXPECT_EQ(QNTastrc(c.text).toInt64(&value, c.radix), c.result);
    // The value column is only a filler in rows that expect an error.
    if (c.result >= 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(QNTastrOps, ToInt64ReadsBackWhatPrintfWrites) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    // Shifting by 0 to 63 bits spreads the values over many digit counts; unshifted numbers would
    // nearly all be long. Only a shift of 0 can leave the sign bit set.
    const auto v = static_cast<int64_t>(random() >> (random() % 64));
    char text[40];
    if (i % 2 != 0) {
      std::snprintf(text, sizeof text, "%" PRId64, v);
    } else {
      // A negative value is written as its unsigned bit pattern, so reading it back relies on
      // toInt64() accepting all 64 bits.
      std::snprintf(text, sizeof text, "0x%" PRIX64, static_cast<uint64_t>(v));
    }
    int64_t back = 0;
    ASSERT_EQ(QNTastrc(text).toInt64(&back, 10), 0) << text;
    EXPECT_EQ(back, v) << text;
  }
}

TEST(QNTastrOps, ToDouble) {
  double d = 0;
  EXPECT_EQ(QNTastrc("3.5").toDouble(&d), 0);
  EXPECT_EQ(d, 3.5);
  EXPECT_EQ(QNTastrc(" -2e3").toDouble(&d), 0);
  EXPECT_EQ(d, -2000.0);
  // Unread characters after a number give the same -2 as a text that is no number at all; only the
  // empty text gives -1.
  EXPECT_EQ(QNTastrc("3.5x").toDouble(&d), -2);
  EXPECT_EQ(QNTastrc("").toDouble(&d), -1);
  EXPECT_EQ(QNTastrc("abc").toDouble(&d), -2);
}

TEST(QNTastrOps, FromInt64Examples) {
  EXPECT_EQ(str(QNTastr::fromInt64(1234567, '.', 2, ',')), "12,345.67");
  EXPECT_EQ(str(QNTastr::fromInt64(5, '.', 2)), "0.05");
  EXPECT_EQ(str(QNTastr::fromInt64(-5, '.', 2)), "-0.05");
  // With a point character of 0 the decimals argument has no effect. A positive width aligns
  // right, a negative one left.
  EXPECT_EQ(str(QNTastr::fromInt64(42, 0, 2, 0, 5)), "   42");
  EXPECT_EQ(str(QNTastr::fromInt64(42, 0, 2, 0, -5)), "42   ");
  EXPECT_EQ(str(QNTastr::fromInt64(1234567, 0, 2, ',')), "1,234,567");
  EXPECT_EQ(str(QNTastr::fromInt64(-123456, 0, 2, ',')), "-123,456");
  EXPECT_EQ(str(QNTastr::fromInt64(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(str(QNTastr::fromInt64(0)), "0");
  EXPECT_EQ(str(QNTastr::fromInt64Radix(255, 16, 0)), "FF");
  EXPECT_EQ(str(QNTastr::fromInt64Radix(0, 2, 0)), "0");
  // The sign counts towards the minimum of 4, which leaves three digits.
  EXPECT_EQ(str(QNTastr::fromInt64Radix(-5, 10, 4)), "-005");
  EXPECT_EQ(QNTastr::fromInt64Radix(99, 17, 0).length(), 0);
  EXPECT_EQ(QNTastr::fromInt64Radix(99, 1, 0).length(), 0);
  // The magnitude of INT64_MIN does not fit into an int64_t, so a plain negation before the digit
  // loop would overflow.
  EXPECT_EQ(str(QNTastr::fromInt64Radix(INT64_MIN, 16, 0)), "-8000000000000000");
  EXPECT_EQ(str(QNTastr::fromInt64Radix(INT64_MIN, 8, 0)), "-1000000000000000000000");
}

// The plain decimal text around every change of digit count and around the
// 32-bit and eight-digit boundaries, with both signs, against std::to_string.
TEST(QNTastrOps, PlainDecimalAtEveryDigitCount) {
  std::vector<int64_t> values = {
      0,          INT64_MAX, INT64_MIN,          INT64_MIN + 1,      4294967295,
      4294967296, 100000000, 100000000000000001, 1000000000000000000};
  // The bound keeps 10 * p within int64_t. The last p is 10^17, which is why 10^18 stands in the
  // list above.
  for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10) {
    for (int64_t v : {p - 1, p, p + 1, 10 * p - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (int64_t v : values) {
    SCOPED_TRACE(v);
    const QNTastr s = QNTastr::fromInt64(v);
    EXPECT_EQ(str(s), std::to_string(v));
    EXPECT_EQ(s.validate(), 0);
  }
}

// fromInt64 and fromInt64Radix over random values, compared with python3's
// own formatting.
TEST(QNTastrOps, NumberTextsMatchPythonModel) {
  std::mt19937_64 random(11);
  // python3 and its script, then one argument "v,decimals,point,group,width,radix,minDigits" a
  // case.
  std::vector<std::string> argv = {"python3", "-c"};
  std::string ours;
  const int64_t fixed[] = {INT64_MIN, INT64_MAX, 0, -1, 1, 999, -1000};
  for (int i = 0; i < 300; ++i) {
    // The first seven cases use the fixed edge values; after them every third value has its sign
    // turned.
    const int64_t v =
        i < 7 ? fixed[i] : static_cast<int64_t>(random() >> (random() % 64)) * (i % 3 ? 1 : -1);
    const int decimals = static_cast<int>(random() % 5);
    const bool point = random() % 2;
    const bool group = random() % 2;
    const int width = static_cast<int>(random() % 61) - 30;
    const int radix = 2 + static_cast<int>(random() % 15);
    const int minDigits = static_cast<int>(random() % 30);
    std::ostringstream arg;
    arg << v << ',' << decimals << ',' << point << ',' << group << ',' << width << ',' << radix
        << ',' << minDigits;
    argv.push_back(arg.str());
    // Each case adds one line, "plain|radix", in the form the script prints, so the whole output
    // can be compared at once.
    ours += str(QNTastr::fromInt64(v, point ? '.' : 0, decimals, group ? '\'' : 0, width)) + "|" +
            str(QNTastr::fromInt64Radix(v, radix, minDigits)) + "\n";
  }
  // Python integers have no size limit, so abs() also holds for INT64_MIN. The padding to dec + 1
  // digits guarantees a digit before the point: 5 with two decimals becomes "005", then "0" and
  // ".05".
  const std::string script = R"(
import sys
def radix(v, r):
    d, m = "", abs(v)
    while True:
        d = "0123456789ABCDEF"[m % r] + d; m //= r
        if m == 0: return d
for arg in sys.argv[1:]:
    v, dec, pt, grp, w, r, md = map(int, arg.split(","))
    s = str(abs(v))
    if pt and dec >= 1:
        s = s.rjust(dec + 1, "0"); ip, fp = s[:-dec], "." + s[-dec:]
    else:
        ip, fp = s, ""
    if grp: ip = format(int(ip), ",").replace(",", "\x27")
    t = ("-" if v < 0 else "") + ip + fp
    t = t.rjust(w) if w > 0 else t.ljust(-w)
    d = radix(v, r); sign = "-" if v < 0 else ""
    print(t + "|" + sign + d.rjust(md - len(sign), "0"))
)";
  // The script has to follow "-c" directly. Python takes everything after it as sys.argv[1:], so
  // cases that begin with a minus are not read as options.
  argv.insert(argv.begin() + 2, script);
  int status = -1;
  EXPECT_EQ(qntest::commandOutput(argv, &status), ours);
  EXPECT_EQ(status, 0);
}

TEST(QNTastrOps, Substrings) {
  const char* s = "abcdef";
  EXPECT_EQ(str(QNTastr::mid(s, 2)), "cdef");
  EXPECT_EQ(str(QNTastr::mid(s, -3)), "abcdef");
  EXPECT_EQ(str(QNTastr::mid(s, 6)), "");
  EXPECT_EQ(str(QNTastr::left(s, 2)), "ab");
  EXPECT_EQ(str(QNTastr::left(s, 99)), "abcdef");
  EXPECT_EQ(str(QNTastr::left(s, 0)), "");
  EXPECT_EQ(str(QNTastr::midRange(s, 1, 3)), "bc");
  EXPECT_EQ(str(QNTastr::midRange(s, -1, 99)), "abcdef");
  EXPECT_EQ(str(QNTastr::midRange(s, 3, 3)), "");
  EXPECT_EQ(str(QNTastr::midCount(s, 1, 3)), "bcd");
  // The range from -2 to 2 is cut to the string, giving two characters; moving the start to 0 and
  // keeping the count would give "abcd".
  EXPECT_EQ(str(QNTastr::midCount(s, -2, 4)), "ab");
  EXPECT_EQ(str(QNTastr::midCount(s, 4, INT_MAX)), "ef");
  EXPECT_EQ(str(QNTastr::upToFirstOf("key=value", "=:", 0)), "key");
  EXPECT_EQ(str(QNTastr::upToFirstOf("key", "=", 0)), "key");
  EXPECT_EQ(str(QNTastr::upToFirstOf("=v", "=", 0)), "");
  // The last argument only says where the search begins. The result still starts at the first
  // character, so the "=" at 1 stays in it.
  EXPECT_EQ(str(QNTastr::upToFirstOf("a=b=c", "=", 2)), "a=b");
  EXPECT_EQ(str(QNTastr::trimmed("  a b  ", " ")), "a b");
  EXPECT_EQ(str(QNTastr::trimmed("  a b  ", "")), "  a b  ");
  EXPECT_EQ(str(QNTastr::trimmed("   ", " ")), "");
  QNTastr padded(" \t a\tb \t");
  // The copy shares its text with the original, so trim() must leave the shared characters
  // untouched.
  QNTastr shared = padded;
  padded.trim();
  EXPECT_EQ(str(padded), "a\tb");
  EXPECT_EQ(str(shared), " \t a\tb \t");
  QNTastr blank("\t \t");
  blank.trim();
  EXPECT_EQ(str(blank), "");
}

TEST(QNTastrOps, PathParts) {
  struct Case {
    const char* path;
    const char* dir;
    const char* dirWithSlash;
    const char* name;
    // Bare name and extension need not join up to the name: "name." loses its dot in both, and
    // "dir/.hidden" yields ".hidden" for each.
    const char* bareName;
    const char* extension;
  } cases[] = {
      {"dir/name.tar.gz", "dir", "dir/", "name.tar.gz", "name.tar", ".gz"},
      {".profile", "", "", ".profile", ".profile", ""},
      {"name.", "", "", "name.", "name", ""},
      {"a.b/c", "a.b", "a.b/", "c", "c", ""},
      {"/root", "", "/", "root", "root", ""},
      {"c:\\x\\y.txt", "c:\\x", "c:\\x\\", "y.txt", "y", ".txt"},
      {"dir/.hidden", "dir", "dir/", ".hidden", ".hidden", ".hidden"},
      {"plain", "", "", "plain", "plain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(str(QNTastr::dirOf(c.path)), c.dir);
    // Only this form tells a file in the root directory ("/") from one without a directory;
    // dirOf() is empty for both.
    EXPECT_EQ(str(QNTastr::dirWithSlash(c.path)), c.dirWithSlash);
    EXPECT_EQ(str(QNTastr::fileNameOf(c.path, true)), c.name);
    EXPECT_EQ(str(QNTastr::fileNameOf(c.path, false)), c.bareName);
    EXPECT_EQ(str(QNTastr::extensionOf(c.path)), c.extension);
  }
}

TEST(QNTastrOps, AnsiToUtf8MatchesPythonCp1252ForEveryByte) {
  std::string all;
  // Byte 0 is left out because it would end the C string. The counter is an int, as an unsigned
  // char could never reach 256.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const QNTastr utf8 = QNTastr::ansiToUtf8(all.c_str());
  // The shell gets the script in single quotes, so the Python text must not contain one. Bytes
  // that cp1252 leaves undefined, such as 0x81, are expected as the code point of the same number.
  const std::string script = R"(python3 -c '
import sys
out = b""
for b in range(1, 256):
    try:
        out += bytes([b]).decode("cp1252").encode("utf-8")
    except UnicodeDecodeError:
        out += chr(b).encode("utf-8")
sys.stdout.buffer.write(out)
')";
  EXPECT_EQ(str(utf8), qntest::shellOutput(script));
  EXPECT_EQ(str(QNTastr::ansiToUtf8("\x80")), "\xE2\x82\xAC");
  EXPECT_EQ(str(QNTastr::ansiToUtf8("\x99")), "\xE2\x84\xA2");
  EXPECT_EQ(str(QNTastr::ansiToUtf8("\xFC")), "\xC3\xBC");
}

TEST(QNTastrOps, TextConversions) {
  EXPECT_EQ(str(QNTastr::umlautsToAscii("Gr\xFC\xDF"
                                        "e \xC4\xD6\xDC\xE4\xF6")),
            "Gruesse AeOeUeaeoe");
  // A tab becomes a blank, and the pair \r\n is replaced once, not once per character.
  EXPECT_EQ(str(QNTastr::fromTextBreaks("a\tb\r\nc", " / ")), "a b / c");
  EXPECT_EQ(str(QNTastr::fromTextBreaks("a\tb\r\nc", "")), "a bc");
  // Byte 0x7F is kept, while 0x01 and the bytes from 0x80 in this text are dropped.
  EXPECT_EQ(str(QNTastr::fromTextBreaks("x\x7F\x80\xFFy\x01", "")), "x\x7Fy");
}

}  // namespace
