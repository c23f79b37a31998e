/*
 * Checks a base64 decoder that takes its text line by line and returns 1 for success or 0 for
 * malformed input. Because lines are decoded separately, padding may end a line in the middle of
 * the text: "QUI=" twice gives "ABAB".
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/xml/QNFdecodeBase64Lines.h"

namespace {

TEST(QNFdecodeBase64Lines, DecodesLineByLine) {
  struct Case {
    std::string in;
    int result;
    std::string bytes;
  };
  const Case cases[] = {
      {"QUJD\r\nREVG\r\n", 1, "ABCDEF"},
      {"QUJD\nREVG", 1, "ABCDEF"},
      {"\r\nQUJD\r\n\r\n\r\nQQ==\r\n", 1, "ABCA"},  // blank lines
      {"\r\nQUJD\r\n  \r\n\t\r\n \t ", 1, "ABC"},   // indentation before a closing tag
      {"QUI=\r\nQUI=\r\n", 1, "ABAB"},              // each line is decoded on its own
      {"", 1, ""},
      {"\r\n  ", 1, ""},
      {"QUJD\r\n  REVG\r\n", 0, ""},  // an indented data line is not base64
      {"QUJD\r\nRE*G\r\n", 0, ""},
      {"QUJD REVG", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QNTbyteArray target;
    // Old content shows that a successful decode replaces the target and does not append to it.
    target.append("old", 3);
    const int result = QNFdecodeBase64Lines(c.in.c_str(), target);
    EXPECT_EQ(result, c.result);
    if (result == 1) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.data()), target.length()),
                c.bytes);
    }
  }
  // A null text counts as empty: the result is 1 with no bytes.
  QNTbyteArray target;
  EXPECT_EQ(QNFdecodeBase64Lines(nullptr, target), 1);
  EXPECT_EQ(target.length(), 0);
}

}  // namespace
