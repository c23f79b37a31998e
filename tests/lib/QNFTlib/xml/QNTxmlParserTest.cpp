// The XML reader: its tokens and sink texts, its error codes with their line numbers,
// and the same readings when the text comes in many small chunks or from a file.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/xml/QNTxmlAttrs.h"
#include "QNFTlib/xml/QNTxmlDtaBuf.h"
#include "QNFTlib/xml/QNTxmlErrors.h"
#include "QNFTlib/xml/QNTxmlFileSrc.h"
#include "QNFTlib/xml/QNTxmlParser.h"
#include "QNFTlib/xml/QNTxmlTextSrc.h"
#include "support/UnitRoot.h"

namespace {

// One token as read: type, token text, the sink's text without its finishing NUL,
// the line and the depth after it.
struct Tok {
  // The tables below write the type as a number: 1 is a start tag without attributes, 2 one whose
  // attributes follow, 3 an empty element, 4 an end tag, 5 and 6 the ">" and "/>" that close
  // attributes, 7 and 8 the two ends of an instruction, 0 the end of the text.
  int type;
  std::string token;
  std::string text;
  uint32_t line;
  int depth;
  bool operator==(const Tok&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Tok;
// without it a failed comparison would print raw bytes.
void PrintTo(const Tok& t, std::ostream* os) {
  *os << "{" << t.type << ", \"" << t.token << "\", \"" << t.text << "\", line " << t.line
      << ", depth " << t.depth << "}";
}

struct Reading {
  std::vector<Tok> tokens;
  int error = 0;  // 0: read to the end
  uint32_t errorLine = 0;
  bool operator==(const Reading&) const = default;
};

// Copies the text out because the sink is used again for the next token. Even an empty text leaves
// one byte, the NUL, so "text" arrives as five bytes and comes back as four.
std::string sinkText(QNTxmlDtaBuf& sink) {
  const QNTbyteArray& bytes = sink.text();
  std::string text(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<size_t>(bytes.length()));
  EXPECT_FALSE(text.empty()) << "a finished sink ends with a NUL";
  if (!text.empty()) {
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
  }
  return text;
}

// Runs one parser over the source until kEnd or an Err. Both ways out return the reading, so a
// broken text gives its earlier tokens plus the code and line, and callers tell the cases apart by
// error being 0.
Reading readAll(QNTxmlSource& source) {
  QNTxmlParser parser(&source);
  QNTxmlDtaBuf sink;
  Reading r;
  try {
    for (;;) {
      const int type = parser.nextToken(&sink);
      r.tokens.push_back({type, parser.token(), sinkText(sink), parser.line(), parser.depth()});
      // Tested after the push so that the kEnd token is kept too; its text holds what followed the
      // last tag, such as "\n".
      if (type == QNTxmlParser::kEnd) break;
    }
  } catch (const QNTxmlParser::Err& e) {
    EXPECT_EQ(e.zero, 0u);
    r.error = e.code;
    r.errorLine = e.line;
  }
  return r;
}

Reading readText(const std::string& text) {
  QNTxmlTextSrc source(text.c_str());
  return readAll(source);
}

// Hands out a text in chunks that each end at the next place a chunk may end (or
// after every second such place), so that texts, attribute lists and instructions
// are cut wherever a source may cut them.
class PiecesSrc : public QNTxmlSource {
 public:
  PiecesSrc(const std::string& text, int breaksPerChunk) : text_(text), breaks_(breaksPerChunk) {}
  QNTxmlChunk next() override {
    if (at_ >= text_.size()) return {};
    size_t end = at_;
    // Moves end just past the breaks_-th character that may end a chunk. The last chunk may find
    // fewer such places and then runs to the end of the text.
    for (int found = 0; end < text_.size() && found < breaks_;) {
      if (endsChunk(text_[end++])) ++found;
    }
    // Each chunk in a buffer of its own, so that reading outside it is caught.
    chunks_.emplace_back(text_.substr(at_, end - at_));
    at_ = end;
    // The pointer leads into the newest string of chunks_. The next call may make the vector grow
    // and move its strings, so it can be relied on until then.
    return {chunks_.back().c_str(), static_cast<int32_t>(chunks_.back().size())};
  }

 private:
  std::string text_;
  int breaks_;
  size_t at_ = 0;
  std::vector<std::string> chunks_;
};

// A source that fails with its own code after its first chunk.
class FailingSrc : public QNTxmlSource {
 public:
  QNTxmlChunk next() override {
    if (calls_++ == 0) return {"<a>\n", 4};
    return {nullptr, kXmlSrcNotOpen};
  }

 private:
  int calls_ = 0;
};

// Attributes and the inside of an instruction come as the text of the token that closes them: "<a
// x='1' />" gives "<a " with no text, then "/>" with "x='1' ". References such as "&amp;" stay as
// written.
TEST(QNTxmlParser, TokensAndTheTextBeforeThem) {
  struct Case {
    std::string in;
    std::vector<Tok> tokens;
    int error = 0;  // how the reading ends after the tokens
  };
  const Case cases[] = {
      {"<configuration>\r\n", {{1, "<configuration>", "", 1, 1}}, kXmlUnexpectedEnd},
      {"<global description=\"x\">text</global>\n",
       {{2, "<global ", "", 1, 1},
        {5, ">", "description=\"x\"", 1, 1},
        {4, "</global>", "text", 1, 0},
        {0, "", "\n", 2, 0}}},
      {"<a/>\n", {{3, "<a/>", "", 1, 0}, {0, "", "\n", 2, 0}}},
      {"<a x='1' />\n", {{2, "<a ", "", 1, 1}, {6, "/>", "x='1' ", 1, 0}, {0, "", "\n", 2, 0}}},
      {"<?xml version=\"1.0\"?>\n<r>&amp; &#39;</r>\n",
       {{7, "<?xml ", "", 1, 0},
        {8, "?>", "version=\"1.0\"", 1, 0},
        {1, "<r>", "\n", 2, 1},
        {4, "</r>", "&amp; &#39;", 2, 0},
        {0, "", "\n", 3, 0}}},
      // A tab after the name becomes a blank; a line feed there counts as a line.
      {"<a\tb='1'>\n<c\nd='2'>\n</c></a>\n",
       {{2, "<a ", "", 1, 1},
        {5, ">", "b='1'", 1, 1},
        {2, "<c\n", "\n", 3, 2},
        {5, ">", "d='2'", 3, 2},
        {4, "</c>", "\n", 4, 1},
        {4, "</a>", "", 4, 0},
        {0, "", "\n", 5, 0}}},
      {"text before <a>\n", {{1, "<a>", "text before ", 1, 1}}, kXmlUnexpectedEnd},
      {"", {{0, "", "", 1, 0}}},
      {"\n\n", {{0, "", "\n\n", 3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Reading r = readText(c.in);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.tokens, c.tokens);
  }
}

TEST(QNTxmlParser, ErrorCodesWithTheirLines) {
  struct Case {
    std::string in;
    int code;
    uint32_t line;
  };
  // "<a/>" may end the text without a line feed, but "<a/>x" may not, since "x" is no place where
  // a chunk may end. Comments and CDATA sections share kXmlDeclaration, and "</>" counts as a
  // misplaced slash, not as an empty name.
  const Case cases[] = {
      {"<a>\n\n", kXmlUnexpectedEnd, 3},
      {"<a x='1' ", kXmlUnexpectedEnd, 1},
      {"<?pi x ", kXmlUnexpectedEnd, 1},
      {"<a/>", 0, 0},
      {"<a/>x", kXmlBadChunkEnd, 1},
      {"<a>\nx > y</a>\n", kXmlGtInText, 2},
      {"\n\n<a<b>\n", kXmlLtInName, 3},
      {"<>\n", kXmlEmptyName, 1},
      {"< a>\n", kXmlEmptyName, 1},
      {"<a>\n<!-- note -->\n</a>\n", kXmlDeclaration, 2},
      {"<![CDATA[x]]>\n", kXmlDeclaration, 1},
      {"<a>\n</a b>\n", kXmlEndTagAttributes, 2},
      {"<a>\n</a/>\n", kXmlEndTagSlash, 2},
      {"</>\n", kXmlEndTagSlash, 1},
      {"\n</a>\n", kXmlUnmatchedEndTag, 2},
      {"<a></a></a>\n", kXmlUnmatchedEndTag, 1},
      {"<a x='<'>\n", kXmlLtInAttributes, 1},
      {"<a\nx='1'\ny=<\n", kXmlLtInAttributes, 3},
      {"<?pi <x?>\n", kXmlLtInInstruction, 1},
      {"<?pi x>\n", kXmlInstructionNotClosed, 1},
      {"\n<?pi\nx\n>\n", kXmlInstructionNotClosed, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Reading r = readText(c.in);
    EXPECT_EQ(r.error, c.code);
    EXPECT_EQ(r.errorLine, c.line);
  }
}

TEST(QNTxmlParser, WithoutSourceOrWithAFailingOne) {
  QNTxmlParser none;
  try {
    none.nextToken(nullptr);
    ADD_FAILURE() << "no throw";
  } catch (const QNTxmlParser::Err& e) {
    EXPECT_EQ(e.code, kXmlNoSource);
    EXPECT_EQ(e.line, 1u);
  }
  // A negative chunk length ends the reading with the source's code.
  FailingSrc failing;
  Reading r = readAll(failing);
  EXPECT_EQ(r.error, kXmlSrcNotOpen);
  EXPECT_EQ(r.errorLine, 2u);
  ASSERT_EQ(r.tokens.size(), 1u);

  // The constructor does not throw for a missing file. isOpen tells it, and a reader that does not
  // ask gets kXmlSrcNotOpen from the parser.
  QNTxmlFileSrc missing("/tmp/no-such-file.xml", 1000);
  EXPECT_FALSE(missing.isOpen());
  r = readAll(missing);
  EXPECT_EQ(r.error, kXmlSrcNotOpen);
}

// Every text of the token and error tables reads the same in chunks that end at
// every possible place, and at every second one.
TEST(QNTxmlParser, ChunkBoundariesChangeNothing) {
  const std::string texts[] = {
      "<configuration>\r\n  <global description=\"SysConfigV1\">\r\nQUJD\r\nREVG\r\n  "
      "</global>\r\n</configuration>\r\n",
      "<a x='1' y=\"two words\" z='a b c'\n  w='x'/>\n<b>some text\nwith lines\tand tabs</b>\n",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<r>&amp; <e/> <f g='h' /></r>\n",
      "<a>\n\n",
      "<a x='1' ",
      "<a>\nx > y</a>\n",
      "<a\nx='1'\ny=<\n",
      "\n<?pi\nx\n>\n",
      "<a>\n</a b>\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Reading whole = readText(text);
    for (int breaks : {1, 2, 3}) {
      PiecesSrc pieces(text, breaks);
      EXPECT_EQ(readAll(pieces), whole) << breaks;
    }
  }
}

// A document of several kilobytes read from a file in chunks of several sizes gives
// the tokens and texts of the same text in memory.
TEST(QNTxmlParser, FileSourceInChunks) {
  // While root lives, the library's "/tmp/doc.xml" is the file written through it. Outside
  // programs need the path that root.real gives.
  qntest::UnitRoot root;
  std::string doc = "<list>\n";
  for (int i = 0; i < 120; ++i) {
    const std::string n = std::to_string(i);
    doc += "  <item name=\"item " + n + "\" note='a b c d " + n + "'>text of item " + n +
           "\nover two lines &amp; more</item>\n  <empty id='" + n + "'/>\n";
  }
  doc += "</list>\n";
  // Makes sure that a chunk of 4096 bytes cannot hold the document. The text comes to about 13
  // kilobytes, so the size 100000 takes it in one chunk.
  ASSERT_GT(doc.size(), 8000u);
  root.writeFile("/tmp/doc.xml", doc);
  const Reading whole = readText(doc);
  // Two readings that fail alike would also compare equal, so the reference has to succeed first.
  ASSERT_EQ(whole.error, 0);
  for (int chunk : {10, 1000, 1001, 1013, 1500, 4096, 100000}) {
    SCOPED_TRACE(chunk);
    QNTxmlFileSrc file("/tmp/doc.xml", chunk);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(readAll(file), whole);
    file.close();
    EXPECT_FALSE(file.isOpen());
  }
}

// Elements and attributes as python3's XML parser sees them: one line per start
// ("+name a=v b=w") and end ("-name") of an element.
constexpr const char* kEvents = R"(import sys, xml.etree.ElementTree as ET
for event, e in ET.iterparse(sys.argv[1], events=('start', 'end')):
    if event == 'start': print('+' + e.tag + ''.join(' %s=%s' % kv for kv in e.attrib.items()))
    else: print('-' + e.tag)
)";

// Writes the parser's tokens in the line format of kEvents, so that the two outputs can be
// compared as strings. An Err is not caught here and fails the test.
std::string eventsOf(const std::string& text) {
  QNTxmlTextSrc source(text.c_str());
  QNTxmlParser parser(&source);
  QNTxmlDtaBuf sink;
  std::string events;
  std::string open;
  for (int type; (type = parser.nextToken(&sink)) != QNTxmlParser::kEnd;) {
    std::string token = parser.token();
    switch (type) {
      // Cuts the marks off the token: "<b>" has 3 characters, and substr(1, 1) leaves "b". For
      // kStartAttrs the last character cut is the blank after the name.
      case QNTxmlParser::kStart: events += "+" + token.substr(1, token.size() - 2) + "\n"; break;
      case QNTxmlParser::kStartAttrs: open = token.substr(1, token.size() - 2); break;
      case QNTxmlParser::kEmpty:
        events += "+" + token.substr(1, token.size() - 3) + "\n-" +
                  token.substr(1, token.size() - 3) + "\n";
        break;
      case QNTxmlParser::kEndTag: events += "-" + token.substr(2, token.size() - 3) + "\n"; break;
      case QNTxmlParser::kAttrsEnd:
      case QNTxmlParser::kAttrsEmptyEnd: {
        QNTxmlAttrs attrs;
        // Works on the sink's own characters, so the names and values are used up here, before the
        // next nextToken fills the sink again.
        attrs.parseInPlace(sink.chars());
        events += "+" + open;
        for (int i = 0; i < attrs.count(); ++i)
          events += std::string(" ") + attrs.name(i) + "=" + attrs.value(i);
        events += "\n";
        if (type == QNTxmlParser::kAttrsEmptyEnd) events += "-" + open + "\n";
        break;
      }
      // Instructions give no line, as the "<?xml" line is no start or end event in python either.
      default: break;
    }
  }
  return events;
}

TEST(QNTxmlParser, AgreesWithXmllintAndPython) {
  qntest::UnitRoot root;
  std::string doc = "<?xml version=\"1.0\"?>\n<list kind=\"test\">\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    doc += "  <item name=\"item " + n + "\"\n        note='a \"quoted\" b'>text " + n +
           "<sub/><b c='" + n + "' /></item>\n  <plain>" + n + "</plain>\n";
  }
  doc += "</list>\n";
  root.writeFile("/tmp/doc.xml", doc);
  root.writeFile("/tmp/events.py", kEvents);
  int status = -1;
  const std::string lint =
      qntest::commandOutput({"xmllint", "--noout", root.real("/tmp/doc.xml")}, &status, {}, true);
  ASSERT_EQ(status, 0) << lint;
  const std::string python = qntest::commandOutput(
      {"python3", root.real("/tmp/events.py"), root.real("/tmp/doc.xml")}, nullptr, {}, true);
  // The python call passes no status, so this check stands in for it: the last of the 40 items
  // must be there with its inner quotes kept.
  ASSERT_NE(python.find("+item name=item 39 note=a \"quoted\" b\n"), std::string::npos) << python;
  EXPECT_EQ(eventsOf(doc), python);
}

TEST(QNTxmlParser, FileSourceCannotCutALongWord) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/word.xml", "<a>\n" + std::string(1200, 'x') + "\n</a>\n");
  QNTxmlFileSrc file("/tmp/word.xml", 1000);
  const Reading r = readAll(file);
  EXPECT_EQ(r.error, kXmlSrcNoBreak);
  EXPECT_EQ(r.errorLine, 2u);
  // With chunks larger than the word it reads.
  QNTxmlFileSrc larger("/tmp/word.xml", 2000);
  // The file has 4 + 1200 + 6 = 1210 bytes and fits into one chunk of 2000.
  EXPECT_EQ(readAll(larger).error, 0);
}

// The search functions return the position in this list, and the nullptr marks its end.
constexpr const char* kStarts[] = {"<b>", "<c>", nullptr};

TEST(QNTxmlParser, FileSourceReadError) {
  qntest::UnitRoot root;
  // A folder opens as a file but cannot be read.
  QNTxmlFileSrc folder("/tmp", 1000);
  ASSERT_TRUE(folder.isOpen());
  EXPECT_EQ(readAll(folder).error, kXmlSrcReadFailed);
}

TEST(QNTxmlParser, SearchOperations) {
  const std::string text = "<a><b>x</b><c>y</c></a>\n";
  QNTxmlTextSrc source(text.c_str());
  QNTxmlParser parser(&source);
  // Passes over "<a>" to "<b>", position 0. The next search goes on from there, passes "</b>" and
  // stops at "<c>", position 1.
  EXPECT_EQ(parser.findToken(kStarts), 0);
  EXPECT_EQ(parser.findToken(kStarts), 1);
  QNTxmlDtaBuf sink;
  EXPECT_EQ(parser.expect(&sink, "</c>"), 0);
  EXPECT_STREQ(sink.chars(), "y");
  EXPECT_EQ(parser.skipTo("</a>"), 0);
  struct Case {
    int code;
    int (*call)(QNTxmlParser&);
  };
  const Case ends[] = {
      {kXmlEndInFind, [](QNTxmlParser& p) { return p.findToken(kStarts); }},
      {kXmlEndInSkip, [](QNTxmlParser& p) { return p.skipTo("<x>"); }},
      {kXmlEndInExpectOneOf, [](QNTxmlParser& p) { return p.expectOneOf(nullptr, kStarts); }},
      {kXmlEndInExpect, [](QNTxmlParser& p) { return p.expect(nullptr, "<x>"); }},
  };
  for (const Case& c : ends) {
    SCOPED_TRACE(c.code);
    const std::string shortText = "<a/>\n";
    QNTxmlTextSrc s1(shortText.c_str());
    QNTxmlParser p(&s1);
    // Uses up "<a/>", so that the call under test meets the end of the text at once.
    p.nextToken(nullptr);
    try {
      c.call(p);
      ADD_FAILURE() << "no throw";
    } catch (const QNTxmlParser::Err& e) {
      EXPECT_EQ(e.code, c.code);
    }
    QNTxmlTextSrc s2(shortText.c_str());
    // The first source is at its end, so p needs a fresh one. quiet is set after reset because
    // reset clears it.
    p.reset(&s2);
    p.nextToken(nullptr);
    p.quiet = true;
    EXPECT_EQ(c.call(p), -1);
  }
  // A token outside the list or another token.
  const std::string two = "<a>\n</a>\n";
  QNTxmlTextSrc s3(two.c_str());
  QNTxmlParser p(&s3);
  try {
    p.expectOneOf(nullptr, kStarts);
    ADD_FAILURE();
  } catch (const QNTxmlParser::Err& e) {
    EXPECT_EQ(e.code, kXmlNotInList);
  }
  try {
    p.expect(nullptr, "</b>");
    ADD_FAILURE();
  } catch (const QNTxmlParser::Err& e) {
    EXPECT_EQ(e.code, kXmlUnexpectedToken);
    EXPECT_EQ(e.line, 2u);
  }
}

TEST(QNTxmlParser, LongTokensGrowTheBuffer) {
  const std::string name(300, 'n');
  const std::string text = "<" + name + " a='1'>\n</" + name + ">\n";
  // A capacity of 1 has to grow for the first token, while 500 holds the longest one, "</" with
  // 300 letters and ">", which has 303 characters.
  for (int capacity : {QNTxmlParser::kInitialTokenCapacity, 1, 500}) {
    SCOPED_TRACE(capacity);
    QNTxmlTextSrc source(text.c_str());
    QNTxmlParser parser(&source);
    parser.setTokenCapacity(capacity);
    EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kStartAttrs);
    EXPECT_EQ(parser.token(), "<" + name + " ");
    EXPECT_EQ(parser.tokenLength(), 302);
    EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kAttrsEnd);
    EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kEndTag);
    EXPECT_EQ(parser.token(), "</" + name + ">");
    EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kEnd);
    EXPECT_STREQ(parser.token(), "");
  }
}

TEST(QNTxmlParser, ResetStartsAgain) {
  const std::string broken = "\n\n<a x='1' ";
  QNTxmlTextSrc first(broken.c_str());
  QNTxmlParser parser(&first);
  parser.quiet = true;
  EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kStartAttrs);
  EXPECT_EQ(parser.state(), QNTxmlParser::kInAttributes);
  EXPECT_EQ(parser.line(), 3u);
  const std::string good = "<b/>\n";
  QNTxmlTextSrc second(good.c_str());
  parser.reset(&second);
  EXPECT_FALSE(parser.quiet);
  EXPECT_EQ(parser.state(), QNTxmlParser::kInText);
  EXPECT_EQ(parser.depth(), 0);
  EXPECT_EQ(parser.line(), 1u);
  EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kEmpty);
  EXPECT_EQ(parser.nextToken(nullptr), QNTxmlParser::kEnd);
  EXPECT_EQ(parser.line(), 2u);
}

}  // namespace
