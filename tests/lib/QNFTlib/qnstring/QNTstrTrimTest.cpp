// The trimming and slash operations of the older string class.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/qnstring/QNTstr.h"

namespace {

// A null string reads as "<null>", so the expected values can tell it apart from an empty one.
std::string text(const QNTstr& s) { return s.isNull() ? "<null>" : s.cstr(); }

TEST(QNTstrTrimTest, TrimAndTrimLeading) {
  const QNTstr blanks(" \r\n\t");
  struct Case {
    const char* in;
    const char* trimmed;
    const char* leading;
  } cases[] = {
      {"  word\n", "word", "word\n"}, {" \t\r\n ", "<null>", "<null>"},
      {"word", "word", "word"},       {"\tin side \n", "in side", "in side \n"},
      {nullptr, "<null>", "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in != nullptr ? c.in : "null");
    QNTstr a(c.in);
    a.trim(blanks);
    EXPECT_EQ(c.trimmed, text(a));
    QNTstr b(c.in);
    b.trimLeading(blanks);
    EXPECT_EQ(c.leading, text(b));
  }
  // A null set of characters strips nothing, not even blanks.
  QNTstr kept("  x");
  kept.trimLeading(QNTstr());
  EXPECT_EQ("  x", text(kept));
}

TEST(QNTstrTrimTest, ChopLastAndChopIf) {
  QNTstr s("ab");
  EXPECT_EQ(1, s.chopLast());
  EXPECT_EQ("a", text(s));
  // The result is the length that is left, 0 also for a null string. Taking the last character
  // leaves a null string, not an empty one.
  EXPECT_EQ(0, s.chopLast());
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(0, s.chopLast());

  QNTstr t("a/");
  // The result tells whether a character was removed. '\0' matches whatever character is last, so
  // it takes the 'a', and on a null string it finds nothing.
  EXPECT_EQ(0, t.chopIf('x'));
  EXPECT_EQ(1, t.chopIf('/'));
  EXPECT_EQ(1, t.chopIf('\0'));
  EXPECT_TRUE(t.isNull());
  EXPECT_EQ(0, t.chopIf('\0'));
}

TEST(QNTstrTrimTest, SetTrailingSlash) {
  struct Case {
    const char* in;
    bool add;
    const char* out;
  } cases[] = {
      {"/tmp", true, "/tmp/"},  {"/tmp/", true, "/tmp/"}, {nullptr, true, "/"},
      {"/tmp/", false, "/tmp"}, {"/tmp", false, "/tmp"},  {"/", false, "<null>"},
  };
  // Adding never doubles a slash and turns null into "/", while removing the slash from "/" leaves
  // null.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in != nullptr ? c.in : "null") + (c.add ? " add" : " remove"));
    QNTstr s(c.in);
    s.setTrailingSlash(c.add);
    EXPECT_EQ(c.out, text(s));
  }
}

}  // namespace
