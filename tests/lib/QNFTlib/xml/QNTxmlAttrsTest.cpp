/*
 * Checks the splitting of an XML tag's attribute text into name and value pairs. parseCopy() works
 * on a private copy and parseInPlace() cuts up the caller's own buffer; the same cases go through
 * both and must give the same pairs. Parsing stops at the first malformed pair and keeps those
 * before it, values are not unescaped, and 19 pairs are the most that are kept.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/xml/QNTxmlAttrs.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const QNTxmlAttrs& attrs) {
  Pairs pairs;
  for (int i = 0; i < attrs.count(); ++i) pairs.emplace_back(attrs.name(i), attrs.value(i));
  // The pair after the last one is two empty texts.
  EXPECT_STREQ(attrs.name(attrs.count()), "");
  EXPECT_STREQ(attrs.value(attrs.count()), "");
  return pairs;
}

// For n = 2 this gives " a0='0' a1='1'".
std::string manyPairs(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  return text;
}

TEST(QNTxmlAttrs, SplitsPairs) {
  // The expected result for both 19 and 25 pairs: those past the nineteenth are dropped without an
  // error.
  Pairs nineteen;
  for (int i = 0; i < 19; ++i) nineteen.emplace_back("a" + std::to_string(i), std::to_string(i));
  struct Case {
    std::string in;
    Pairs pairs;
  };
  const Case cases[] = {
      {"a=\"1\" b='2'", {{"a", "1"}, {"b", "2"}}},
      {"description=\"SysConfigV1\"", {{"description", "SysConfigV1"}}},
      {"\r\n\t description=\"x y\"  \n", {{"description", "x y"}}},
      {"a=\"it's\" b='say \"x\"'", {{"a", "it's"}, {"b", "say \"x\""}}},
      {"a=\"\"b='&amp;'", {{"a", ""}, {"b", "&amp;"}}},
      {"a=\"1\" b='2", {{"a", "1"}}},  // a missing closing quote keeps the pairs before it
      {"a=\"1\" b=2", {{"a", "1"}}},
      {"a=\"1\" b", {{"a", "1"}}},
      {"a =\"1\"", {{"a ", "1"}}},
      {"a= \"1\"", {}},
      {"", {}},
      {"   ", {}},
      {manyPairs(19), nineteen},
      {manyPairs(25), nineteen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QNTxmlAttrs attrs;
    EXPECT_EQ(attrs.parseCopy(c.in.c_str()), static_cast<int>(c.pairs.size()));
    EXPECT_EQ(pairsOf(attrs), c.pairs);
    // Parsing in place needs a writable buffer that outlives the pairs, since they point into it.
    std::string own = c.in;
    QNTxmlAttrs inPlace;
    inPlace.parseInPlace(own.data());
    EXPECT_EQ(pairsOf(inPlace), c.pairs);
  }
}

TEST(QNTxmlAttrs, InPlaceWritesIntoTheTextAndACopyDoesNot) {
  std::string text = "a=\"1\" b='2'";
  const std::string original = text;
  QNTxmlAttrs copy;
  copy.parseCopy(text.c_str());
  EXPECT_EQ(text, original);
  QNTxmlAttrs inPlace;
  inPlace.parseInPlace(text.data());
  // Each "=" and each closing quote becomes a NUL, which ends the name or value before it. The
  // length 11 is given because the literal would otherwise stop at its first NUL.
  EXPECT_EQ(text, std::string("a\0\"1\0 b\0'2\0", 11));
  EXPECT_EQ(inPlace.name(0), text.data());
  EXPECT_EQ(inPlace.text(), text.data());
  EXPECT_EQ(inPlace.length(), 11);
  EXPECT_NE(copy.text(), text.data());
  // The copy's pairs stay valid when the caller's text changes.
  text.assign(text.size(), 'x');
  EXPECT_STREQ(copy.value(1), "2");
  EXPECT_EQ(copy.parseCopy(nullptr), 0);
  // Parsing null also drops the earlier pairs, so index 0 is now out of range and, like -1, yields
  // an empty text.
  EXPECT_EQ(inPlace.parseInPlace(nullptr), 0);
  EXPECT_STREQ(inPlace.name(0), "");
  EXPECT_STREQ(inPlace.value(-1), "");
}

}  // namespace
