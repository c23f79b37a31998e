// The older string class's conversions: the umlaut and UTF-8 tables (checked against
// python's codecs), URL decoding, and the number conversion against python's int().
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/qnstring/QNTstrErrors.h"
#include "support/UnitRoot.h"

namespace {

// The length is passed along so that NUL characters inside the string are kept and compared too.
std::string text(const QNTstr& s) { return std::string(s.cstr(), static_cast<size_t>(s.length())); }

// The status starts at -1, so a call that never sets it counts as a failure. The check is not
// fatal, and the caller goes on with whatever output came back.
std::string python(const std::string& script) {
  int status = -1;
  const std::string out = qntest::pythonOutput(script, &status);
  EXPECT_EQ(0, status) << script;
  return out;
}

// The loop variable is unsigned because a negative char would be widened to int and print as
// ffffffe4 instead of e4. The buffer holds two digits and the closing NUL.
std::string hex(const std::string& s) {
  std::string out;
  char two[3];
  for (unsigned char c : s) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// Appending byte by byte passes on each byte of the input, whereas building from a C string would
// end at the first NUL.
QNTstr fromBytes(const std::string& bytes) {
  QNTstr s;
  for (char c : bytes) s.appendChar(c);
  return s;
}

// The seven umlauts in ISO 8859-1 and code page 437, from python's codecs.
TEST(QNTstrConvert, UmlautTableMatchesTheCodecs) {
  // The order is the same as in the python text below, so the two results can be compared byte for
  // byte.
  const std::string latin1 = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
  const std::string dos =
      python("print('\\u00e4\\u00f6\\u00fc\\u00c4\\u00d6\\u00dc\\u00df'.encode('cp437').hex())");
  QNTstr s(latin1.c_str());
  s.latin1ToDos();
  EXPECT_EQ(dos, hex(text(s)));
  s.dosToLatin1();
  EXPECT_EQ(latin1, text(s));
  // The second conversion must change nothing. That works because none of the seven codes in code
  // page 437, such as 84 for ä or E1 for ß, is also the ISO 8859-1 code of one of the seven
  // umlauts.
  QNTstr mixed(("x" + latin1 + "y").c_str());
  mixed.latin1ToDos();
  mixed.latin1ToDos();  // already code page 437: nothing more to map
  EXPECT_EQ("x", text(mixed.left(1)));
  // Both ends of sub() are included, so 1 to 7 covers the umlauts between x and y.
  EXPECT_EQ(dos, hex(text(mixed.sub(1, 7))));
}

TEST(QNTstrConvert, UmlautsToTwoLetters) {
  // Codes of both tables are recognised in the same call: FC and 81 both become "ue", DF and E1
  // both "ss". The first literal is split before its "e" because a hexadecimal escape would take
  // that letter in as another digit.
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"Gr\xFC\xDF"
       "e",
       "Gruesse"},
      {"\x84\x94\x81\x8E\x99\x9A\xE1", "aeoeueAeOeUess"},
      {"plain", "plain"},
      {"\xC4rger", "Aerger"},
  };
  for (const auto& c : cases) {
    QNTstr s(c.input);
    s.umlautsToAscii();
    EXPECT_EQ(c.expected, text(s)) << c.input;
  }
}

// Each umlaut takes two bytes in UTF-8 and becomes two letters, so the text can be rewritten
// without moving what follows.
TEST(QNTstrConvert, Utf8UmlautsToTwoLettersInPlace) {
  const std::string utf8 = python(
      "print('x\\u00c4\\u00d6\\u00dc\\u00df\\u00e4\\u00f6\\u00fc\\u00e9y'.encode('utf-8').hex())");
  std::string bytes;
  // Two hexadecimal digits make one byte. The condition i + 1 < size leaves out a single character
  // at the end, such as a newline.
  for (size_t i = 0; i + 1 < utf8.size(); i += 2)
    bytes += static_cast<char>(std::stoi(utf8.substr(i, 2), nullptr, 16));
  QNTstr s = fromBytes(bytes);
  s.utf8UmlautsToAscii();
  // Same length; the é (C3 A9) is no umlaut and stays.
  EXPECT_EQ("xAeOeUessaeoeue\xC3\xA9y", text(s));
}

TEST(QNTstrConvert, Utf8ToLatin1MatchesTheCodecs) {
  // The nineteen letters and the acute accent, with plain text and a Euro sign between.
  const std::string letters =
      "\\u00c0\\u00c4\\u00c8\\u00c9\\u00d6\\u00dc\\u00df\\u00e4\\u00e8\\u00e9\\u00eb"
      "\\u00ed\\u00ef\\u00f0\\u00f2\\u00f3\\u00f6\\u00fa\\u00fc\\u00b4";
  // Latin-1 has no Euro sign, so python cannot encode the whole text. The expected line takes all
  // but the last three characters in Latin-1 and then adds b, the three UTF-8 bytes of the Euro
  // sign and c, which means that the sign has to pass through unchanged.
  const std::string script = "t = 'a" + letters +
                             "b\\u20acc'\n"
                             "print(t.encode('utf-8').hex())\n"
                             "print(t[:-3].encode('latin-1').hex() + 'b' .encode().hex() + "
                             "'\\u20ac'.encode('utf-8').hex() + '63')";
  // The script prints the input on its first line and the expected bytes on its second, so the two
  // reads must stay in this order.
  std::istringstream lines(python(script));
  std::string utf8Hex;
  std::string expected;
  std::getline(lines, utf8Hex);
  std::getline(lines, expected);
  std::string bytes;
  for (size_t i = 0; i + 1 < utf8Hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(utf8Hex.substr(i, 2), nullptr, 16));
  QNTstr s = fromBytes(bytes);
  s.utf8ToLatin1();
  EXPECT_EQ(expected, hex(text(s)));
  // A first byte of a pair at the very end has no second byte to look at and is left as it is.
  QNTstr one("\xC3");
  one.utf8ToLatin1();
  EXPECT_EQ("\xC3", text(one));
}

TEST(QNTstrConvert, UrlDecode) {
  // Decoding is a single pass: "%2541" gives "%41", and the new percent sign is not read again.
  // Incomplete or invalid codes and %00 stay as written. urlDecodeAmp keeps the plus sign and
  // replaces "&amp;" in upper or lower case after the percent codes, so "%26amp;" becomes "&amp;"
  // and then "&". It also replaces once, so "&amp;amp;" ends as "&amp;".
  const struct {
    const char* input;
    const char* plain;  // urlDecode
    const char* amp;    // urlDecodeAmp
  } cases[] = {
      {"a%20b+c", "a b c", "a b+c"},
      {"%41%42%43", "ABC", "ABC"},
      {"%4a%4A", "JJ", "JJ"},
      {"100%", "100%", "100%"},
      {"%4", "%4", "%4"},
      {"%zz%41", "%zzA", "%zzA"},
      {"%00end", "%00end", "%00end"},
      {"%2541", "%41", "%41"},
      {"x&amp;y&AMP;z", "x&amp;y&AMP;z", "x&y&z"},
      {"%26amp;", "&amp;", "&"},
      {"&amp;amp;", "&amp;amp;", "&amp;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    QNTstr plain(c.input);
    plain.urlDecode();
    EXPECT_EQ(c.plain, text(plain));
    QNTstr amp(c.input);
    amp.urlDecodeAmp();
    EXPECT_EQ(c.amp, text(amp));
  }
}

// A result of 0 means success, and a positive one is the position of the first unusable digit,
// counted from 1 after sign and prefix. "12a" gives 3, and "$10000000000000000" gives 17 because
// the seventeenth digit overflows. A digit that overflows before a stray character is reached
// decides the result.
TEST(QNTstrConvert, ToInt64Cases) {
  // A prefix overrides the radix, even an invalid one: "$ff" with radix 20 is 255. A negative
  // radix turns prefixes off, so "$1f" with -16 fails at its first character. "0x" with nothing
  // behind it is read as the digit 0 and a bad x, while a lone "$" counts as 0. The lower limit is
  // accepted with a minus sign, although the same digits without it fail at position 19.
  const struct {
    const char* input;
    int radix;
    int result;
    long long value;
  } cases[] = {
      {"", 10, QNNstrError::kEmpty, 0},
      {"-", 10, QNNstrError::kLoneSign, 0},
      {"+", 10, QNNstrError::kLoneSign, 0},
      {"$1f", 10, 0, 31},
      {"0x1F", 10, 0, 31},
      {"0X1f", 10, 0, 31},
      {"12a", 10, 3, 0},
      {"12", 1, QNNstrError::kBadRadix, 0},
      {"12", 17, QNNstrError::kBadRadix, 0},
      {"$ff", 20, 0, 255},
      {"$1f", -16, 1, 0},
      {"1f", -16, 0, 31},
      {"-#12", 16, 0, -12},
      {"%101", 10, 0, 5},
      {"o17", 10, 0, 15},
      {"O17", 10, 1, 0},
      {"0x", 10, 2, 0},
      {"$", 10, 0, 0},
      {"-0x10", 10, 0, -16},
      {"+77", 8, 0, 63},
      {"78", 8, 2, 0},
      {"9223372036854775807", 10, 0, LLONG_MAX},
      {"-9223372036854775808", 10, 0, LLONG_MIN},
      {"9223372036854775808", 10, 19, 0},
      {"-9223372036854775809", 10, 19, 0},
      {"123456789012345678901", 10, 20, 0},
      {"$7fffffffffffffff", 10, 0, LLONG_MAX},
      {"$10000000000000000", 10, 17, 0},
      {"99999999999999999999x", 10, 19, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " radix " + std::to_string(c.radix));
    // The start value is unlikely to come from a conversion, so finding it afterwards shows that a
    // failed call stored nothing.
    long long value = 4711;
    EXPECT_EQ(c.result, QNTstr(c.input).toInt64(&value, c.radix));
    EXPECT_EQ(c.result == 0 ? c.value : 4711, value);
  }
  // The null string is reported as empty even though there is no place to store a value.
  EXPECT_EQ(QNNstrError::kEmpty, QNTstr().toInt64(nullptr, 10));
}

TEST(QNTstrConvert, ToInt32TwinsStoreTheLowBits) {
  // The value has 33 bits set, and the lower 32 are all ones. The int and the long therefore both
  // become -1, the long by extending the sign of the 32-bit result, and the unsigned int gets
  // 0xFFFFFFFF.
  const QNTstr s("$1FFFFFFFF");
  int i = 0;
  unsigned int u = 0;
  long l = 0;
  EXPECT_EQ(0, s.toInt32(&i, 10));
  EXPECT_EQ(0, s.toInt32(&u, 10));
  EXPECT_EQ(0, s.toInt32(&l, 10));
  EXPECT_EQ(-1, i);
  EXPECT_EQ(0xFFFFFFFFu, u);
  EXPECT_EQ(-1L, l);
  i = 7;
  // The error position comes back as in toInt64, and the old value of i stays.
  EXPECT_EQ(2, QNTstr("1z").toInt32(&i, 10));
  EXPECT_EQ(7, i);
}

// Random digit texts in random radices, with and without sign and prefix, some with a
// stray character, some too long for 64 bits: the value python's int() gives, or the
// position of the first digit that is bad or makes the value leave the signed range.
TEST(QNTstrConvert, ToInt64AgainstPython) {
  // The fixed seed repeats the same cases in each run. Numbers are cut down with % and not with a
  // library distribution, whose results may differ between standard libraries.
  std::mt19937 rng(20260427);
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  struct Case {
    std::string body;  // digits only (python's input)
    std::string input;
    int radix;  // passed to toInt64
    int base;   // the radix that applies
    bool negative;
    int skip;  // characters before the digits
    int bad;   // index of a stray character in body, -1 none
  };
  std::vector<Case> cases;
  for (int n = 0; n < 600; ++n) {
    Case c;
    // The radix lies between 2 and 16, and the length between 1 and 24 digits, so larger radices
    // often pass 64 bits.
    c.base = 2 + static_cast<int>(rng() % 15);
    const int len = 1 + static_cast<int>(rng() % 24);
    for (int k = 0; k < len; ++k) {
      char d = digits[rng() % static_cast<unsigned>(c.base)];
      if (rng() % 2 == 0) d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
      c.body += d;
    }
    // About one case in eight gets a stray character.
    c.bad = rng() % 8 == 0 ? static_cast<int>(rng() % static_cast<unsigned>(len)) : -1;
    // The stray character is taken from the digits beyond the radix, so for base 10 it is one of a
    // to z and is bad in that base whatever its place.
    if (c.bad >= 0)
      c.body[static_cast<size_t>(c.bad)] =
          digits[c.base + rng() % static_cast<unsigned>(36 - c.base)];
    const int sign = static_cast<int>(rng() % 3);
    c.negative = sign == 1;
    std::string prefix;
    c.radix = c.base;
    // Style 1 writes a prefix where the base has one and passes an unrelated radix, which the
    // prefix must override. Style 2 passes the radix negated, with no prefix. The others pass the
    // plain radix.
    const int style = static_cast<int>(rng() % 4);
    if (style == 1 && c.base == 16) {
      prefix = rng() % 2 ? "$" : "0x";
      c.radix = 2 + static_cast<int>(rng() % 15);
    } else if (style == 1 && (c.base == 10 || c.base == 2 || c.base == 8)) {
      prefix = c.base == 10 ? "#" : c.base == 2 ? "%" : "o";
      c.radix = 2 + static_cast<int>(rng() % 15);
    } else if (style == 2) {
      c.radix = -c.base;
    }
    // A stray x behind a leading 0 would read as the hexadecimal prefix.
    if (prefix.empty() && c.radix >= 2 && c.body.size() >= 3 && c.body[0] == '0' &&
        (c.body[1] == 'x' || c.body[1] == 'X'))
      c.body[0] = '1';
    // A stray 'o' in front would read as the octal prefix.
    if (prefix.empty() && c.radix >= 2 && c.body[0] == 'o') c.body[0] = '1';
    c.input = (sign == 1 ? "-" : sign == 2 ? "+" : "") + prefix + c.body;
    c.skip = static_cast<int>(prefix.size());
    cases.push_back(c);
  }
  // Each case becomes one python tuple. The bodies hold just letters and digits, so they need no
  // escaping inside the quotes.
  std::string script = "cases = [\n";
  for (const Case& c : cases)
    script += "  ('" + c.body + "', " + std::to_string(c.base) + ", " +
              (c.negative ? "True" : "False") + "),\n";
  // Testing ever longer beginnings finds the first digit that fails, counted from 1 as toInt64
  // does. It also keeps python's own prefixes out: for "0b1" in base 2 the beginning "0b" already
  // fails at position 2, and the whole text is never tried. The value 2**63 is accepted when the
  // case is negative.
  script +=
      "]\n"
      "for body, base, neg in cases:\n"
      "  pos = 0\n"
      "  for i in range(len(body)):\n"
      "    try:\n"
      "      v = int(body[:i + 1], base)\n"
      "    except ValueError:\n"
      "      pos = i + 1\n"
      "      break\n"
      "    if (v > 2**63) or (v == 2**63 and not neg):\n"
      "      pos = i + 1\n"
      "      break\n"
      "  if pos:\n"
      "    print('E', pos)\n"
      "  else:\n"
      "    v = int(body, base)\n"
      "    print('V', -v if neg else v)\n";
  std::istringstream answers(python(script));
  // The script answers in the order of the list, so each case reads the next pair of letter and
  // number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " radix " + std::to_string(c.radix));
    std::string kind;
    long long expected = 0;
    answers >> kind >> expected;
    long long value = 4711;
    const int result = QNTstr(c.input.c_str()).toInt64(&value, c.radix);
    if (kind == "E") {
      EXPECT_EQ(expected, result);
      EXPECT_EQ(4711, value);
    } else {
      EXPECT_EQ(0, result);
      EXPECT_EQ(expected, value);
    }
  }
}

}  // namespace
