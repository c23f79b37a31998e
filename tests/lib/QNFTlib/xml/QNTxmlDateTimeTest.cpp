/*
 * Checks the parsing of XML date, time and date-time texts into separate fields, and the writing
 * of those fields back as text. The parse cases compare the return value and all fields, including
 * the zeros that a failure must leave. The text cases parse first and then compare the normalized
 * form; a last case sets the fields by hand to overfill the buffer.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/xml/QNTxmlDateTime.h"

namespace {

// The text in a heap block of exactly its size, so that a read past its end is seen
// by the address sanitizer.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
  // One byte more than the text, for the terminating NUL that the copy below includes.
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TEST(QNTxmlDateTime, Parses) {
  struct Case {
    std::string in;
    int result;
    // In the cases below kind 0 is a date, 1 a time and 3 both. Parts that the text lacks stay 0.
    int kind, year, month, day, hour, minute, second;
    double fraction;
    std::string zone;
  };
  // Hour, minute and second may have one digit, but a "T" must stand at index 10. A point needs at
  // least one digit after it, and a zone is kept as written, up to 4 characters: "-130" passes,
  // "+0100" does not.
  const Case cases[] = {
      {"2017-04-20T13:05:09.5Z", 1, 3, 2017, 4, 20, 13, 5, 9, 0.5, "Z"},
      {"2017-04-20T13:05:09", 1, 3, 2017, 4, 20, 13, 5, 9, 0, ""},
      {"2017-04-20T1:2:3", 1, 3, 2017, 4, 20, 1, 2, 3, 0, ""},
      {"2017-04-20T1:2:3Z", 1, 3, 2017, 4, 20, 1, 2, 3, 0, "Z"},
      {"2017-04-20T13:05:09.125+01", 1, 3, 2017, 4, 20, 13, 5, 9, 0.125, "+01"},
      {"2017-04-20T13:05:09+0100", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"2017-04-20", 1, 0, 2017, 4, 20, 0, 0, 0, 0, ""},
      {"2017-04-20 and more", 1, 0, 2017, 4, 20, 0, 0, 0, 0, ""},
      {"13:05:09", 1, 1, 0, 0, 0, 13, 5, 9, 0, ""},
      {"1:2:3", 1, 1, 0, 0, 0, 1, 2, 3, 0, ""},
      {"13:05:09.75-130", 1, 1, 0, 0, 0, 13, 5, 9, 0.75, "-130"},
      // Failures leave every field 0.
      {"13:05:09+01:00", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},  // a zone of more than 4 characters
      {"2017-04-20T13:05:09.", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"13:05:09.Z", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"2017-04-2T13:05:09", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},  // "T" at another index than 10
      {"2017-04-20T", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"2017-04-20T13:05", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"2017-04", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"13:05", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
      {"T", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QNTxmlDateTime dt;
    // A stale value, so that a failing parse must clear the field and a time alone must set the
    // year to 0.
    dt.year = 99;
    const auto text = exactCopy(c.in);
    EXPECT_EQ(dt.parse(text.get()), c.result);
    EXPECT_EQ(dt.kind, c.kind);
    EXPECT_EQ(dt.year, c.year);
    EXPECT_EQ(dt.month, c.month);
    EXPECT_EQ(dt.day, c.day);
    EXPECT_EQ(dt.hour, c.hour);
    EXPECT_EQ(dt.minute, c.minute);
    EXPECT_EQ(dt.second, c.second);
    EXPECT_DOUBLE_EQ(dt.fraction, c.fraction);
    EXPECT_STREQ(dt.zone, c.zone.c_str());
  }
  QNTxmlDateTime dt;
  EXPECT_EQ(dt.parse(nullptr), 0);
}

TEST(QNTxmlDateTime, Text) {
  struct Case {
    std::string in;
    std::string text;
  };
  // Parts are padded with zeros, so "1:2:3" becomes "01:02:03". A fraction is written with six
  // digits and left out when it is 0; the zone follows unchanged.
  const Case cases[] = {
      {"2017-04-20T13:05:09.5Z", "2017-04-20T13:05:09.500000Z"},
      {"2017-04-20T1:2:3", "2017-04-20T01:02:03"},
      {"2017-4-20", "2017-04-20"},
      {"1:2:3.25+01", "01:02:03.250000+01"},
      {"23:59:59", "23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QNTxmlDateTime dt;
    ASSERT_EQ(dt.parse(c.in.c_str()), 1);
    EXPECT_STREQ(dt.text(), c.text.c_str());
  }
  // Fields set directly, also ones too wide for their places, stay within the buffer.
  QNTxmlDateTime wide;
  wide.kind = QNTxmlDateTime::kDateTime;
  wide.year = -2147483647;
  // At full width the six numbers and their separators would need 66 characters, more than the 39
  // allowed below, so the text has to be cut.
  wide.month = wide.day = wide.hour = wide.minute = wide.second = 2147483647;
  wide.fraction = 0.5;
  const std::string text = wide.text();
  EXPECT_LT(text.size(), 40u);
  // rfind() with position 0 tests for a prefix: the cut text still begins with the full year and
  // month.
  EXPECT_EQ(text.rfind("-2147483647-2147483647", 0), 0u);
}

}  // namespace
