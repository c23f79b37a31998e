// Entities against python3's html.entities and URL escapes against urllib.parse.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/text/QNTentityTable.h"
#include "QNFTlib/text/QNTextCharsToURL.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTurlToExtChars.h"
#include "QNFTlib/text/QNTxmlToAnsi.h"
#include "lib/QNFTlib/text/PythonCheck.h"

using texttest::hex;
using texttest::python;
using texttest::unhex;

namespace {

// Put in front of each entity script. The names are bare, without ampersand or semicolon; apos is
// added by hand because codepoint2name lacks it. A byte that cp1252 leaves undefined stands for
// the code point of the same value.
const char kEntitiesPython[] = R"(
import html.entities
names = dict(html.entities.codepoint2name)
names[39] = 'apos'
def ansi(b):
    try:
        return bytes([b]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(b)
)";

// Starts at 1 because a zero byte would end the C string; the python side uses range(1, 256) to
// match.
std::string allBytes() {
  std::string s;
  for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// Index i walks two independent orders, so a printed line does not pair a code with its own name.
// The names are sorted with their semicolon, which matters: sup1; comes before sup; because the
// digit sorts below the semicolon.
TEST(EntityCodec, TableMatchesHtmlEntitiesInCodeAndNameOrder) {
  std::string got;
  for (int i = 0; i < kEntityCount; ++i) {
    got += std::to_string(QNFentityCodeAt(i)) + " " + QNFentityNameAt(i) + "\n";
  }
  // python() removes the final newline, and got has one after its last entry, so it is added back.
  EXPECT_EQ(got, python(std::string(kEntitiesPython) + R"(
codes = sorted(names)
alpha = sorted(n + ';' for n in names.values())
for c, n in zip(codes, alpha):
    print(c, n)
print(end=''))") + "\n");
}

TEST(EntityCodec, LookupsFindEveryEntityByNameAndByCode) {
  const std::string listing = python(std::string(kEntitiesPython) + R"(
for c, n in sorted(names.items()):
    print(c, n))");
  std::istringstream in(listing);
  int code;
  std::string name;
  int seen = 0;
  while (in >> code >> name) {
    SCOPED_TRACE(name);
    // The text after the semicolon shows that the lookup ends there and needs no terminator right
    // behind the name.
    EXPECT_EQ(QNFentityCode(("&" + name + ";rest").c_str()), code);
    ASSERT_NE(QNFentityName(code), nullptr);
    EXPECT_EQ(std::string(QNFentityName(code)), name + ";");
    EXPECT_EQ(QNFentityByCode(code)->notHtml, name == "apos");
    ++seen;
  }
  // Equal counts mean that the table has no entry beyond python's, and that an empty listing
  // cannot pass.
  EXPECT_EQ(seen, kEntityCount);
}

// Each printable byte alone, in mode 0: the entity of its Windows-1252 character when
// HTML names one, else the byte itself.
TEST(EntityCodec, AnsiToXmlMatchesHtmlEntitiesForEveryByte) {
  // The lines are in hexadecimal so that bytes above 127 survive the output: A is 41, the
  // ampersand becomes the hex of &amp;.
  const std::string expected = python(std::string(kEntitiesPython) + R"(
for b in range(32, 256):
    cp = ord(ansi(b))
    print(('&' + names[cp] + ';').encode('latin-1').hex() if cp in names else bytes([b]).hex()))");
  QNTansiToXml c;
  std::string got;
  for (int b = 32; b < 256; ++b) {
    const char text[2] = {static_cast<char>(b), 0};
    const int status = c.convert(text);
    // A result can begin with an ampersand only as an entity, since the ampersand itself is
    // escaped too.
    EXPECT_EQ(status, c.result()[0] == '&' ? 1 : 0) << "byte " << b;
    got += hex(c.result()) + (b < 255 ? "\n" : "");
  }
  EXPECT_EQ(got, expected);
}

// Every entity name decoded: the byte of its code point up to 255, the replacement
// for the others.
TEST(EntityCodec, XmlToAnsiDecodesEveryEntityOfHtmlEntities) {
  // 3f is the question mark passed to convert as the replacement. The limit is the code point and
  // not the code page: euro is 8364 and gives 3f.
  const std::string lines = python(std::string(kEntitiesPython) + R"(
for c, n in sorted(names.items()):
    print(n, bytes([c]).hex() if c <= 255 else '3f'))");
  std::istringstream in(lines);
  std::string name;
  std::string expected;
  QNTxmlToAnsi c;
  while (in >> name >> expected) {
    SCOPED_TRACE(name);
    const int status = c.convert(("&" + name + ";").c_str(), '?');
    EXPECT_EQ(hex(c.result()), expected);
    const int byte = std::stoi(expected, nullptr, 16);
    // No entity stands for the question mark itself, so 3f always means a replacement. Otherwise
    // the status tells whether a high byte came out: eacute (e9) gives 1, amp (26) gives 0.
    EXPECT_EQ(status, expected == "3f" ? kCharsetBadEntity : byte >= 128 ? 1 : 0);
  }
}

TEST(UrlCodec, EncodingMatchesUrllibQuoteForEveryByte) {
  const std::string expected = python(R"(
import urllib.parse
data = bytes(range(1, 256))
print(urllib.parse.quote(data, safe='/'))
print(urllib.parse.quote_plus(data, safe='/'))
print(urllib.parse.quote(data, safe='')))");
  QNTextCharsToURL plain, plus, slash;
  plus.spaceAsPlus = true;
  slash.escapeSlash = true;
  const std::string text = allBytes();
  ASSERT_EQ(plain.convert(text.c_str()), 0);
  ASSERT_EQ(plus.convert(text.c_str()), 0);
  ASSERT_EQ(slash.convert(text.c_str()), 0);
  // Joined in the order in which the script prints its three forms.
  EXPECT_EQ(std::string(plain.result()) + "\n" + plus.result() + "\n" + slash.result(), expected);
}

// What urllib.parse quotes, the decoder must give back as urllib.parse unquotes it.
TEST(UrlCodec, DecodingMatchesUrllibUnquote) {
  // The plus sign is left unquoted so that it reaches the decoder bare: a+b%20c stays a+b c by
  // default and becomes a b c with plusAsSpace. The last sample is quoted again, its percent signs
  // becoming %25, so it must be decoded exactly once.
  const std::string lines = python(R"(
import urllib.parse
samples = [bytes(range(1, 256)), 'Grüße aus Köln + 100% / a&b=c'.encode('cp1252'),
           b'a+b c', b'%41%42%2b']
for s in samples:
    q = urllib.parse.quote(s, safe='/+')
    print(q, urllib.parse.unquote_to_bytes(q).hex(),
          urllib.parse.unquote_to_bytes(q.replace('+', ' ')).hex()))");
  std::istringstream in(lines);
  std::string quoted, expected, expectedPlus;
  int seen = 0;
  // Quoting escapes white space, so each column is one word for the stream.
  while (in >> quoted >> expected >> expectedPlus) {
    SCOPED_TRACE(quoted);
    QNTurlToExtChars c, plus;
    plus.plusAsSpace = true;
    EXPECT_EQ(c.convert(quoted.c_str(), 0), 0);
    EXPECT_EQ(hex(c.result()), expected);
    EXPECT_EQ(plus.convert(quoted.c_str(), 0), 0);
    EXPECT_EQ(hex(plus.result()), expectedPlus);
    ++seen;
  }
  EXPECT_EQ(seen, 4);
}

}  // namespace
