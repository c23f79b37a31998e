/*
 * Checks the sink that collects character data from the XML parser, both fed by a parser and
 * filled by hand. Its text is kept as it came, with blanks and entities untouched;
 * QNFxmlTextOrEmpty() differs only in turning text of nothing but white space into an empty one.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/xml/QNTxmlDtaStr.h"
#include "QNFTlib/xml/QNTxmlParser.h"
#include "QNFTlib/xml/QNTxmlTextSrc.h"

namespace {

// The text of the element that the text's first end tag closes.
std::string elementText(const std::string& text, bool orEmpty) {
  QNTxmlTextSrc source(text.c_str());
  QNTxmlParser parser(&source);
  QNTxmlDtaStr sink;
  // Only an end tag ends this loop, so the text passed in must contain one.
  while (parser.nextToken(&sink) != QNTxmlParser::kEndTag) {}
  return orEmpty ? QNFxmlTextOrEmpty(sink).text() : sink.text().text();
}

TEST(QNTxmlDtaStr, TextOrEmpty) {
  struct Case {
    std::string in;
    std::string text;
    std::string orEmpty;
  };
  const Case cases[] = {
      {"<a> value </a>\n", " value ", " value "},
      {"<a>\r\n  \t</a>\n", "\r\n  \t", ""},
      {"<a></a>\n", "", ""},
      {"<a>x\n</a>\n", "x\n", "x\n"},
      {"<a>&lt;b&gt;</a>\n", "&lt;b&gt;", "&lt;b&gt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(elementText(c.in, false), c.text);
    EXPECT_EQ(elementText(c.in, true), c.orEmpty);
  }
}

TEST(QNTxmlDtaStr, CollectsPiecesAndClears) {
  QNTxmlDtaStr sink;
  sink.add("ab", 2);
  // The length counts, not the terminator: only "cd" is taken, and the null piece of length 0 adds
  // nothing.
  sink.add("cdef", 2);
  sink.add(nullptr, 0);
  EXPECT_STREQ(sink.text().text(), "abcd");
  sink.clear();
  EXPECT_TRUE(sink.text().isEmpty());
}

}  // namespace
