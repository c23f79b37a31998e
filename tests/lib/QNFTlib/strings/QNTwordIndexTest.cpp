/*
 * Looks words up in an array ended by a null pointer; flag 1 compares case exactly, 0 and -1
 * ignore case, and a null word matches the empty entry.
 */
#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTwordIndex.h"

namespace {

TEST(QNTwordIndexTest, Lookup) {
  const char* const table[] = {"server", "interact", "", "Server", nullptr};
  struct Case {
    const char* word;
    int flag;
    int expected;
  } cases[] = {
      {"server", 1, 0},    {"Server", 1, 3}, {"SERVER", 1, -1}, {"SERVER", 0, 0},
      {"INTERACT", -1, 1}, {nullptr, 1, 2},  {"", 0, 2},        {"client", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "null");
    EXPECT_EQ(c.expected, wordIndex(c.word, table, c.flag));
  }
  // A null table holds no words, so the answer is -1.
  EXPECT_EQ(-1, wordIndex("x", nullptr, 0));
}

}  // namespace
