// The converters' documented cases and the faults they guard against: exact-size
// inputs, overlong UTF-8, %00, long entity names and code points beyond the BMP.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/text/QNTansiToDOS.h"
#include "QNFTlib/text/QNTansiToUTF8.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/text/QNTcodeTables.h"
#include "QNFTlib/text/QNTdosToUTF8.h"
#include "QNFTlib/text/QNTentityTable.h"
#include "QNFTlib/text/QNTextCharsToURL.h"
#include "QNFTlib/text/QNTtextErrors.h"
#include "QNFTlib/text/QNTunicodeToUTF8.h"
#include "QNFTlib/text/QNTurlToExtChars.h"
#include "QNFTlib/text/QNTutf8ToAnsi.h"
#include "QNFTlib/text/QNTutf8ToDOS.h"
#include "QNFTlib/text/QNTxmlToAnsi.h"

namespace {

// A replacement of 0 means that none is given. What then remains in the output differs between
// converters, so each table spells it out.
struct Case {
  const char* input;
  char replacement;
  const char* output;
  int status;
};

// One converter runs through the whole table, so a result left over from an earlier row would show
// up as a failure in the next one.
template <typename Converter>
void expectCases(Converter& c, std::initializer_list<Case> cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input);
    EXPECT_EQ(c.convert(k.input, k.replacement), k.status);
    EXPECT_STREQ(c.result(), k.output);
  }
}

TEST(Utf8ToAnsi, Cases) {
  QNTutf8ToAnsi c;
  // E2 82 AC is U+20AC, which is byte 80 in the ANSI set; C4 80 is U+0100 and has no ANSI form.
  // With a replacement the conversion goes on but still reports kCharsetNoForm, without one it
  // stops before the character. A lead byte without its continuation is a short sequence, while a
  // continuation byte on its own is a bad lead.
  expectCases(c, {
                     {"\xE2\x82\xAC", 0, "\x80", 1},
                     {"x\xC4\x80y", '?', "x?y", kCharsetNoForm},
                     {"x\xC4\x80y", 0, "x", kCharsetNoForm},
                     {"a\xC3\x41", 0, "a", kCharsetShortSequence},
                     {"a\x80", 0, "a", kCharsetBadLead},
                     {"\xC3\xA4\xC2\xA0", 0, "\xE4\xA0", 1},
                     {"abc", 0, "abc", 0},
                     {"ab\xE2\x82", 0, "ab", kCharsetShortSequence},
                 });
}

// Overlong forms would put a NUL or a '/' into a text that passed every check on
// its bytes; code points above U+10FFFF do not exist.
TEST(Utf8ToAnsi, RefusesOverlongFormsAndValuesBeyondUnicode) {
  QNTutf8ToAnsi c;
  // The replacement does not rescue malformed input: the text ends before the bad sequence
  // although '?' is given. C0 AF, for example, would decode to 0 * 64 + 2F, a '/'. The last row
  // holds the smallest valid forms of two, three and four bytes, U+0080, U+0800 and U+10000; they
  // are accepted as characters and merely lack an ANSI form.
  expectCases(c, {
                     {"a\xC0\x80z", '?', "a", kCharsetBadLead},
                     {"..\xC0\xAF..", '?', "..", kCharsetBadLead},
                     {"a\xE0\x80\xAF", '?', "a", kCharsetBadLead},
                     {"a\xF0\x80\x80\xAF", '?', "a", kCharsetBadLead},
                     {"a\xF4\x90\x80\x80", '?', "a", kCharsetBadLead},
                     {"a\xF7\xBF\xBF\xBF", '?', "a", kCharsetBadLead},
                     {"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", '?', "???", kCharsetNoForm},
                 });
}

TEST(Utf8ToDos, Cases) {
  QNTutf8ToDOS c;
  // A replaced character has its own status here, kCharsetDosReplaced, where the ANSI converter
  // reports kCharsetNoForm. Without a replacement both report kCharsetNoForm and stop.
  expectCases(c, {
                     {"\xC3\xA4", 0, "\x84", 1},
                     {"\xE2\x82\xAC!", '?', "?!", kCharsetDosReplaced},
                     {"x\xE2\x82\xAC", 0, "x", kCharsetNoForm},
                     {"\xC0\x80", '?', "", kCharsetBadLead},
                 });
}

TEST(AnsiToDos, Cases) {
  QNTansiToDOS c;
  // The status stays 0 although E4 became 84: this converter reports characters without a DOS
  // form, not changed bytes.
  expectCases(c, {
                     {"\xE4", 0, "\x84", 0},
                     {"a\x80z", 0, "a", kCharsetNoForm},
                     {"a\x80z", '?', "a?z", kCharsetNoForm},
                 });
}

TEST(SingleByteToUtf8, Cases) {
  QNTdosToUTF8 dos;
  EXPECT_EQ(dos.convert("\x84"), 1);
  EXPECT_STREQ(dos.result(), "\xC3\xA4");
  EXPECT_EQ(dos.convert("plain"), 0);
  EXPECT_STREQ(dos.result(), "plain");
  QNTansiToUTF8 ansi;
  // The bytes stand for U+20AC, U+2122 and U+00FC, so three bytes grow to 3 + 3 + 2 = 8.
  EXPECT_EQ(ansi.convert("\x80\x99\xFC"), 1);
  EXPECT_STREQ(ansi.result(), "\xE2\x82\xAC\xE2\x84\xA2\xC3\xBC");
}

TEST(NullText, EveryConverterReportsItAndLeavesAnEmptyResult) {
  QNTdosToUTF8 a;
  QNTansiToUTF8 b;
  QNTutf8ToDOS c;
  QNTutf8ToAnsi d;
  QNTansiToDOS e;
  QNTxmlToAnsi f;
  QNTurlToExtChars g;
  QNTextCharsToURL h;
  QNTunicodeToUTF8 i;
  QNTansiToXml j;
  EXPECT_EQ(a.convert(nullptr), kCharsetNullText);
  EXPECT_EQ(b.convert(nullptr), kCharsetNullText);
  EXPECT_EQ(c.convert(nullptr, '?'), kCharsetNullText);
  EXPECT_EQ(d.convert(nullptr, '?'), kCharsetNullText);
  EXPECT_EQ(e.convert(nullptr, '?'), kCharsetNullText);
  EXPECT_EQ(f.convert(nullptr, '?'), kCharsetNullText);
  EXPECT_EQ(g.convert(nullptr, '?'), kCharsetNullText);
  EXPECT_EQ(h.convert(nullptr), kCharsetNullText);
  EXPECT_EQ(i.convert(nullptr), kCharsetNullText);
  // The XML encoder is the exception: null counts as an empty text and gives 0. In all ten
  // converters result() must still be an empty string, so callers can use it after a failure.
  EXPECT_EQ(j.convert(nullptr), 0);
  for (const char* r : {a.result(), b.result(), c.result(), d.result(), e.result(), f.result(),
                        g.result(), h.result(), i.result(), j.result()}) {
    EXPECT_STREQ(r, "");
  }
}

TEST(UnicodeToUtf8, Cases) {
  QNTunicodeToUTF8 c;
  EXPECT_EQ(c.convert(L"a\u00E9\u20AC"), 1);
  EXPECT_STREQ(c.result(), "a\xC3\xA9\xE2\x82\xAC");
  // The same three characters in another order return 2 instead of 1, so a caller that wants to
  // know whether anything was converted has to compare with 0.
  EXPECT_EQ(c.convert(L"a\u20AC\u00E9"), 2);
  EXPECT_EQ(c.convert(L"abc"), 0);
  const std::wstring cjk(100, L'\u4E00');
  EXPECT_EQ(c.convert(cjk.c_str()), 1);
  // U+4E00 takes three bytes, so 100 characters give 300.
  EXPECT_EQ(std::string(c.result()).size(), 300u);
}

// The three-byte sizing rule cannot hold four-byte forms; the buffer is sized for
// them, and what UTF-8 cannot carry becomes U+FFFD.
TEST(UnicodeToUtf8, CodePointsBeyondTheBmpAreBounded) {
  QNTunicodeToUTF8 c;
  // The cast needs a wchar_t of 32 bits; with 16 bits the value would not fit into one element.
  const std::wstring astral(100, static_cast<wchar_t>(0x1F600));
  EXPECT_EQ(c.convert(astral.c_str()), 1);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "\xF0\x9F\x98\x80";
  EXPECT_EQ(std::string(c.result()), expected);
  // A negative value, a surrogate and a value above 10FFFF each become one U+FFFD, EF BF BD in
  // UTF-8. The final 0 ends the text.
  const wchar_t invalid[] = {static_cast<wchar_t>(-5), static_cast<wchar_t>(0xD800),
                             static_cast<wchar_t>(0x110000), 0};
  EXPECT_EQ(c.convert(invalid), 1);
  EXPECT_STREQ(c.result(), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(AnsiToXml, Cases) {
  QNTansiToXml c;
  struct {
    const char* in;
    int mode;
    const char* out;
    int status;
  } cases[] = {
      {"<a> & \"b\"", 0, "&lt;a&gt; &amp; &quot;b&quot;", 1},
      {"it's", 0, "it&apos;s", 1},
      {"it's", 1, "it%27s", 0},
      {"it's", 2, "it's", 0},
      {"\xE9\x80\x99", 0, "&eacute;&euro;&trade;", 1},
      {"\x8E", 0, "\x8E", 0},
      {"a\r\nb\nc\td", 0, "a<BR>\r\nb<BR>\r\ncd", 0},
      {"\r\r", 0, "<BR>\r\n<BR>\r\n", 0},
      {"", 0, "", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.in);
    c.mode = k.mode;
    EXPECT_EQ(c.convert(k.in), k.status);
    EXPECT_STREQ(c.result(), k.out);
  }
}

// Every byte but the line breaks, one at a time between plain letters, in each mode:
// an entity where the table has one for its code point (the apostrophe as the mode
// says), the byte itself otherwise, control bytes dropped.
TEST(AnsiToXml, EveryByteInEveryMode) {
  QNTansiToXml c;
  for (int mode = 0; mode <= 2; ++mode) {
    c.mode = mode;
    for (int byte = 1; byte < 256; ++byte) {
      // Line breaks expand to a <BR> sequence, which the rule below does not model.
      if (byte == '\r' || byte == '\n') continue;
      SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(byte));
      const std::string in = std::string("a") + static_cast<char>(byte) + "b";
      const int code =
          static_cast<int>(QNNcodeTables::ansiCodePoint(static_cast<unsigned char>(byte)));
      const QNTentity* entity = QNFentityByCode(code);
      std::string middle(1, static_cast<char>(byte));
      int status = 0;
      // Control bytes are tested first because they vanish in every mode, before the entity table
      // has a say.
      if (byte < 32) {
        middle.clear();
      } else if (entity != nullptr && !(entity->notHtml && mode == 2)) {
        // Four bytes hold '%', two hex digits and the NUL. A larger code point such as 20AC is cut
        // by snprintf, which does no harm as the escape is used just for a notHtml entry in mode
        // 1.
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", code);
        // Table names include their ';', so only the '&' has to be put in front.
        middle = entity->notHtml && mode == 1 ? escape : std::string("&") + entity->name;
        status = entity->notHtml && mode == 1 ? 0 : 1;
      }
      EXPECT_EQ(c.convert(in.c_str()), status);
      EXPECT_EQ(std::string(c.result()), "a" + middle + "b");
    }
  }
}

TEST(AnsiToXml, GrowsForLongTextsKeepingWhatItWrote) {
  QNTansiToXml c;
  const std::string in(1000, '&');
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "&amp;";
  // Each '&' becomes five bytes, so 1000 of them need 5000 and any loss while growing would show
  // in the comparison.
  EXPECT_EQ(c.convert(in.c_str()), 1);
  EXPECT_EQ(std::string(c.result()), expected);
}

TEST(XmlToAnsi, Cases) {
  QNTxmlToAnsi c;
  // Without a replacement an error empties the whole result, even the x before &euro;, unlike the
  // UTF-8 converters, which keep what came before. A bare '&', a missing ';', an unknown name and
  // a numeric reference are all errors. Status 1 marks a character beyond ASCII such as E9, while
  // &amp; and &lt; leave it at 0.
  expectCases(c, {
                     {"a &amp; b", 0, "a & b", 0},
                     {"&eacute;", 0, "\xE9", 1},
                     {"&sup2;", 0, "\xB2", 1},
                     {"&euro;", '?', "?", kCharsetBadEntity},
                     {"x&euro;", 0, "", kCharsetBadEntity},
                     {"&#39;", 0, "", kCharsetBadEntity},
                     {"a & b", 0, "", kCharsetBadEntity},
                     {"&amp", 0, "", kCharsetBadEntity},
                     {"&nosuch;", 0, "", kCharsetBadEntity},
                     {"&apos;&lt;", 0, "'<", 0},
                 });
}

// A name longer than any entity's is refused as soon as it is too long, however long
// the run of letters behind the '&' is.
TEST(XmlToAnsi, LongEntityNamesAreRefused) {
  QNTxmlToAnsi c;
  const std::string longest = "&thetasym;";
  EXPECT_EQ(c.convert(longest.c_str(), 0), kCharsetBadEntity);  // no ANSI form
  EXPECT_EQ(c.convert(longest.c_str(), '?'), kCharsetBadEntity);
  EXPECT_STREQ(c.result(), "?");
  const std::string huge = "&" + std::string(100000, 'a') + ";";
  EXPECT_EQ(c.convert(huge.c_str(), '?'), kCharsetBadEntity);
  // Here the scan gives up before any ';' is found, so the replacement is not written and the
  // result is empty. The 11 letters below do reach their ';' and count as an unknown name, which
  // is replaced.
  EXPECT_STREQ(c.result(), "");
  EXPECT_EQ(c.convert(("&" + std::string(11, 'a') + ";").c_str(), '?'), kCharsetBadEntity);
  EXPECT_STREQ(c.result(), "?");
}

// An input exactly as long as the buffer leaves no room for the NUL unless the
// buffer grows for it; the sanitizer build sees a write past the end otherwise.
TEST(ExactSizeInput, XmlAndUrlDecodersKeepRoomForTheNul) {
  for (size_t length : {199u, 200u, 201u, 400u}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    // New converters for each length keep a buffer grown by an earlier pass from hiding a missing
    // byte.
    QNTxmlToAnsi xml;
    EXPECT_EQ(xml.convert(text.c_str(), 0), 0);
    EXPECT_EQ(std::string(xml.result()), text);
    QNTurlToExtChars url;
    EXPECT_EQ(url.convert(text.c_str(), 0), 0);
    EXPECT_EQ(std::string(url.result()), text);
  }
}

TEST(UrlToExtChars, Cases) {
  QNTurlToExtChars c;
  c.plusAsSpace = true;
  // Hex digits may be in either case. A cut or invalid escape ends the text when there is no
  // replacement, so 100% yields 100. A raw control byte or a raw byte above 7F has no form in a
  // URL, although the same E4 is accepted as %e4; a replacement lets the rest through but the
  // status still reports it.
  expectCases(c, {
                     {"a+b%41", 0, "a bA", 0},
                     {"100%", 0, "100", kCharsetNoForm},
                     {"%4g", 0, "", kCharsetNoForm},
                     {"%e4%C4", 0, "\xE4\xC4", 0},
                     {"a\tb", '_', "a_b", kCharsetNoForm},
                     {"a\xE4z", 0, "a", kCharsetNoForm},
                     {"", 0, "", 0},
                 });
  c.plusAsSpace = false;
  EXPECT_EQ(c.convert("a+b", 0), 0);
  EXPECT_STREQ(c.result(), "a+b");
}

// %00 would end the decoded text early and hide what follows it from later checks.
TEST(UrlToExtChars, RefusesAnEncodedNul) {
  QNTurlToExtChars c;
  EXPECT_EQ(c.convert("file%00.txt", 0), kCharsetNoForm);
  EXPECT_STREQ(c.result(), "file");
  // With a replacement the rest of the name stays visible, and the status still tells the caller
  // that something was refused.
  EXPECT_EQ(c.convert("file%00.txt", '_'), kCharsetNoForm);
  EXPECT_STREQ(c.result(), "file_.txt");
}

TEST(ExtCharsToUrl, Cases) {
  struct {
    bool plus;
    bool slash;
    const char* in;
    const char* out;
  } cases[] = {
      {false, false, "a b/c~", "a%20b/c~"},
      {true, false, "a b/c~", "a+b/c~"},
      {false, true, "a b/c~", "a%20b%2Fc~"},
      {false, false, "\xE4", "%E4"},
      {false, false, "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.in);
    // A new converter per row keeps the flags of one row from reaching the next. They must be set
    // before convert, as they decide how a space and a slash are written.
    QNTextCharsToURL c;
    c.spaceAsPlus = k.plus;
    c.escapeSlash = k.slash;
    EXPECT_EQ(c.convert(k.in), 0);
    EXPECT_STREQ(c.result(), k.out);
  }
}

TEST(EntityTable, Lookups) {
  // A leading '&' is optional and text behind the ';' is ignored, but the ';' itself is required:
  // amp alone gives 0. It also separates names with a common start, such as sup; and sup2;.
  EXPECT_EQ(QNFentityCode("&amp;x"), 38);
  EXPECT_EQ(QNFentityCode("amp;"), 38);
  EXPECT_EQ(QNFentityCode("amp"), 0);
  EXPECT_EQ(QNFentityCode(nullptr), 0);
  EXPECT_EQ(QNFentityCode("sup2;"), 178);
  EXPECT_EQ(QNFentityCode("sup;"), 8835);
  // Valid indexes run from 0 to 252; outside them the name is null and the code 0. Names and codes
  // are ordered differently: index 0 is AElig; by name but 34, the quotation mark, by code, so one
  // index must not be used for both.
  EXPECT_STREQ(QNFentityNameAt(0), "AElig;");
  EXPECT_STREQ(QNFentityNameAt(252), "zwnj;");
  EXPECT_EQ(QNFentityNameAt(253), nullptr);
  EXPECT_EQ(QNFentityNameAt(-1), nullptr);
  EXPECT_EQ(QNFentityCodeAt(0), 34);
  EXPECT_EQ(QNFentityCodeAt(253), 0);
  // An ordinary letter such as 65, 'A', has no entity, so callers must expect null.
  EXPECT_EQ(QNFentityByCode(65), nullptr);
  EXPECT_EQ(QNFentityName(65), nullptr);
}

}  // namespace
